/*
 * Runs a user function's content with its arguments bound to top-level parameters. The constructor
 * makes one slot per declared name, SetArgument gathers the call's parts in the slots, and Execute
 * then saves, evaluates, applies, runs the content and restores. The slots carry the state from
 * step to step, so the order of the steps matters.
 */
#include "engine/functions/FunctionUserFunction.h"

#include "engine/Evaluator.h"
#include "engine/ProcessingContext.h"
#include "foundation/Text.h"

namespace NQuorvel {

CFunctionUserFunction::CFunctionUserFunction(const CUserFunctionHandle& definition)
    : m_Definition(definition) {
  // A name declared in several kinds has one slot; the last kind in kind order decides.
  for (int kind = 0; kind < ArgKindCount; ++kind) {
    for (const auto& entry : m_Definition->arguments[kind]) {
      // A later kind overwrites the slot an earlier kind filled, so a name declared as ArgKindArg
      // and again as ArgKindOptArg ends up optional.
      UserArgumentSlot& slot = m_Slots[entry.first];
      slot.kind = EArgumentKind(kind);
      slot.id = entry.second.id;
    }
  }
}

int CFunctionUserFunction::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  const CUserFunction& definition = *m_Definition.Get();
  bool single = definition.arguments[ArgKindArg].count(lcName) ||
                definition.arguments[ArgKindOptArg].count(lcName) ||
                definition.arguments[ArgKindOptEmptyArg].count(lcName);
  if (!single && !definition.arguments[ArgKindMultiArg].count(lcName) &&
      !definition.arguments[ArgKindOptMultiArg].count(lcName))
    return kArgUnknown;
  UserArgumentSlot& slot = m_Slots[lcName];
  // A second part for a single-valued argument is refused, while repeatable ones go on gathering
  // in the same list.
  if (single && !slot.given.empty()) return kArgGivenTwice;
  return AppendArgument(slot.given, part);
}

void CFunctionUserFunction::SaveParameters(CProcessingContext& context) {
  CParam& root = context.GetParams().GetRoot();
  // Slots without a given part are saved too, because ApplyArguments changes or removes their
  // parameters as well.
  for (auto& entry : m_Slots) {
    UserArgumentSlot& slot = entry.second;
    const CParam* param = root.FindChild(slot.id, false);
    slot.existed = param != nullptr;
    if (param) slot.saved.CopyFrom(*param);
  }
}

CErrorText CFunctionUserFunction::EvaluateArguments(CProcessingContext& context) {
  CErrorText error;
  // Every value is worked out before ApplyArguments binds the first one, so an argument that reads
  // a parameter named like another argument still gets the caller's value. The map sets the order:
  // by name, not as written.
  for (auto& entry : m_Slots) {
    UserArgumentSlot& slot = entry.second;
    slot.hasValue = false;
    if (slot.given.empty()) {
      if (slot.kind == ArgKindArg || slot.kind == ArgKindMultiArg) {
        CText message(40098, L"");
        message.Replace(L"[ARG]", slot.id.name);
        FormatError(error, message.GetString(), GetCall()->position);
        return error;
      }
      // An omitted ArgKindOptArg keeps hasValue false and its parameter disappears for the call;
      // the other optional kinds are bound to the empty newValue.
      if (slot.kind != ArgKindOptArg) slot.hasValue = true;  // empty for the call
      continue;
    }
    slot.hasValue = true;
    const bool repeatable = slot.kind == ArgKindMultiArg || slot.kind == ArgKindOptMultiArg;
    for (const CParsePartHandle& part : slot.given) {
      CParam value;
      error = EvaluateArgumentToParam(*this, part.Get(), slot.id.name, context, value, true);
      if (error.IsNotEmpty()) return error;
      // Each part of a repeatable argument becomes a child: two parts make two children, and a
      // single part still makes one.
      if (repeatable) slot.newValue.AddChild()->CopyFrom(value);
      else slot.newValue.CopyFrom(value);
    }
  }
  return error;
}

void CFunctionUserFunction::ApplyArguments(CProcessingContext& context) {
  CParam& root = context.GetParams().GetRoot();
  for (auto& entry : m_Slots) {
    UserArgumentSlot& slot = entry.second;
    if (slot.hasValue) {
      if (CParam* param = root.FindChild(slot.id, true)) param->CopyFrom(slot.newValue);
    } else {
      // Removing the parameter keeps the content from seeing a caller's parameter of the same name
      // as if it had been passed.
      delete root.FindChild(slot.id, false);  // takes itself out of the root
    }
  }
}

void CFunctionUserFunction::RestoreParameters(CProcessingContext& context) {
  CParam& root = context.GetParams().GetRoot();
  for (auto& entry : m_Slots) {
    UserArgumentSlot& slot = entry.second;
    if (slot.existed) {
      // Created again if need be, since the content may have deleted it.
      if (CParam* param = root.FindChild(slot.id, true)) param->CopyFrom(slot.saved);
    } else {
      delete root.FindChild(slot.id, false);
    }
  }
}

CErrorText CFunctionUserFunction::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  SaveParameters(context);
  CErrorText error = EvaluateArguments(context);
  // Nothing is bound yet at this point, so there is nothing to restore.
  if (error.IsNotEmpty()) return error;
  ApplyArguments(context);
  // The definition handle keeps the content's parts alive even when the content deletes
  // its own function.
  error = EvaluateArgument(*this, &m_Definition->content, L"Content", context, output, false);
  if (error.IsNotEmpty()) return error;
  RestoreParameters(context);
  return error;
}

}  // namespace NQuorvel
