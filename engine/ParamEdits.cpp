#include "engine/ParamEdits.h"

#include "engine/ParamSnapshot.h"

namespace NQuorvel {

uint64_t g_ParamStructureEdits = 0;
size_t g_PendingParamSnapshots = 0;
uint64_t g_ParamSnapshotSerial = 0;
CQuietParamEdit g_QuietParamEdit;

void NoteParamEdit(CParam* param, bool removes) { CParamSnapshot::NoteEdit(param, removes); }

}  // namespace NQuorvel
