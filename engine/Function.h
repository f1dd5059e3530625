// The contract of every function of the template language: an object made for a call is
// offered the call's arguments one by one and executed against the processing context. The
// evaluator keeps a reusable object with its call part and executes it again at the call's
// next evaluation (see CPreparedCall), so Execute must leave the object as it found it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ErrorText.h"
#include "engine/ParamEdits.h"
#include "engine/ParsePart.h"

namespace NQuorvel {

class CParam;
class CProcessingContext;

// The parameter a qualifier argument (or a quoted path) found at the object's last
// evaluation; while it stands, the argument finds it again.
struct CFoundParam {
  const CParsePart* argument = nullptr;
  CKeptParam kept;
};

// SetArgument answers.
enum {
  kArgAccepted = 0,
  kArgUnknown = 1,  // the function has no argument of that name
  kArgNeedsValue = 2,
  kArgGivenTwice = 3  // a single-valued argument offered a second time
};

// A repeatable argument: its parts in written order.
typedef std::vector<CParsePartHandle> CArgumentList;

class CFunction {
public:
  CFunction() : m_pCall(nullptr) {}
  virtual ~CFunction() {}

  // Runs the function; the output receives its result. The base outputs nothing.
  virtual CErrorText Execute(CProcessingContext& context, std::wstring& output);
  // Runs the function appending its result to output (what the evaluator calls). The base
  // appends what Execute gives; functions that build their result piece by piece write it
  // straight into output. After an error output may hold part of the result, which callers
  // drop with the error.
  virtual CErrorText ExecuteAppend(CProcessingContext& context, std::wstring& output);
  // Whether the object may be kept by its call and executed again: false for an object that
  // holds state of one call (a user function's bound arguments and its definition).
  virtual bool IsReusable() const { return true; }
  // Offers one argument under its lower-cased name; answers one of the kArg codes.
  virtual int SetArgument(const std::wstring& lcName, const CParsePartHandle& part);

  // Fills a single-valued slot; kArgGivenTwice when it is already set. The part is not
  // owned: it lives as long as the call part.
  static int AssignArgument(CParsePart*& slot, const CParsePartHandle& part);
  static int AppendArgument(CArgumentList& list, const CParsePartHandle& part) {
    list.push_back(part);
    return kArgAccepted;
  }

  void SetCall(CParsePart* call) { m_pCall = call; }
  CParsePart* GetCall() const { return m_pCall; }
  // The slot that keeps what the argument's qualifier found: its own, else one to reuse.
  CFoundParam& FoundParamSlot(const CParsePart* argument) const {
    if (m_Found[0].argument == argument || !m_Found[0].argument) return m_Found[0];
    return m_Found[1];
  }

  CFunction(const CFunction&) = delete;
  CFunction& operator=(const CFunction&) = delete;

protected:
  CParsePart* m_pCall;  // the call being executed; not owned

private:
  mutable CFoundParam m_Found[2];
};

}  // namespace NQuorvel
