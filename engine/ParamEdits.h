// How edits of the parameter tree are made known. Every mutator of CParam takes one edit
// step first (CParam::BeginEdit, with the kind below), and the step does both notes:
//  - loop snapshots that still share the live tree (engine/ParamSnapshot.h) are told, so
//    that one the edit would change copies what it lists first;
//  - an edit that can change what a qualifier finds (a parameter added, deleted, renamed,
//    moved or reordered; values do not count) advances g_ParamStructureEdits.
// Lookups that are kept (CKeptParam) stand only while that count does. One thread, like the
// engine: none of this takes a lock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace NQuorvel {

class CParam;

enum EParamEdit {
  ParamEditValue,      // the value changes, or a detached leaf goes
  ParamEditStructure,  // sub-parameters are added, renamed, moved or reordered
  ParamEditRemoval     // the parameter's subtree, or the parameter with it, is deleted
};

// Counts the edits of kind structure and removal. A parameter found under one count is
// what the same walk without creating finds, and is alive, as long as the count stands.
extern uint64_t g_ParamStructureEdits;

// Loop snapshots waiting for an edit; while there are any, every edit step calls
// NoteParamEdit (removes: the edit is a removal).
extern size_t g_PendingParamSnapshots;
void NoteParamEdit(CParam* param, bool removes);
// Advances with every snapshot taken or copied.
extern uint64_t g_ParamSnapshotSerial;

// A parameter found by a walk, kept with the structure count it was found under and the
// root of its tree: while both are the same, the same walk finds it again. A walk that
// creates is kept with the count taken before it, so that what it created makes the next
// walk look again (a position past the end names another parameter every time).
struct CKeptParam {
  CParam* param = nullptr;
  const CParam* root = nullptr;
  uint64_t edits = 0;

  bool Stands(const CParam* treeRoot) const {
    return param && root == treeRoot && edits == g_ParamStructureEdits;
  }
  void Keep(CParam* found, const CParam* treeRoot, uint64_t editsBeforeWalk) {
    param = found;
    root = treeRoot;
    edits = editsBeforeWalk;
  }
};

// The last edit that NoteParamEdit found to touch no snapshot (kept.root unused). An edit of
// the same parameter deleting no more touches none either while no parameter moved and no
// snapshot was taken or copied, so a loop that sets its variable asks once, not in every pass.
struct CQuietParamEdit {
  CKeptParam kept;
  bool removes = false;
  uint64_t serial = 0;
};
extern CQuietParamEdit g_QuietParamEdit;

}  // namespace NQuorvel
