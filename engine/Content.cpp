/*
 * Carries template text into a processing step and its result out again, through files or strings.
 * Init must come before Read or Write, because it stores the context and settings that the file
 * classes use and then lets the subclass's Prepare fill in the settings. The encoding a file
 * source records there can later serve a file destination that shares the record.
 */
#include "engine/Content.h"

#include "engine/ProcessingContext.h"
#include "engine/TextFile.h"
#include "foundation/Text.h"

namespace NQuorvel {

void CContent::Init(CProcessingContext& context, CProcessingSettings& settings) {
  m_pContext = &context;
  m_pSettings = &settings;
  Prepare();
}

CFileContentSource::CFileContentSource(const std::wstring& path, uint32_t encodingType,
                                       bool encodingGiven, bool skipIfMissing, bool isMainInput)
    : m_Path(path),
      m_IsMainInput(isMainInput),
      m_EncodingType(encodingType),
      m_EncodingGiven(encodingGiven),
      m_SkipIfMissing(skipIfMissing) {}

void CFileContentSource::Prepare() {
  if (m_IsMainInput) m_pSettings->mainInputPath = m_Path;
  m_pSettings->currentFilePath = m_Path;
  CText context(40095, L"");
  context.Replace(L"[FILEPATH]", m_Path);
  m_pSettings->context = context.GetString();
  // Without a given encoding a default one replaces whatever the settings held before.
  m_pSettings->encoding = m_EncodingGiven ? CTextEncoding(m_EncodingType, false) : CTextEncoding();
}

CErrorText CFileContentSource::Read(std::wstring& text) {
  // The base path at the time of this call counts, not the one at Prepare.
  return ReadTextFile(ResolvePath(m_Path, m_pContext->GetBasePath()), text, m_SkipIfMissing,
                      m_pSettings->encoding, m_EncodingGiven);
}

void CStringContentSource::Prepare() { m_pSettings->context = CText(40096, L"").GetString(); }

CErrorText CStringContentSource::Read(std::wstring& text) {
  text = m_Text;
  return CErrorText();
}

CFileContentDest::CFileContentDest(const std::wstring& path, uint32_t encodingType,
                                   bool encodingGiven, bool isMainOutput)
    : m_Path(path),
      m_IsMainOutput(isMainOutput),
      m_EncodingType(encodingType),
      m_EncodingGiven(encodingGiven) {}

void CFileContentDest::Prepare() {
  if (m_IsMainOutput) m_pSettings->mainOutputPath = m_Path;
}

CErrorText CFileContentDest::Write(std::wstring& text) {
  // With no encoding of its own, the destination takes the one the settings hold at this moment.
  CTextEncoding encoding =
      m_EncodingGiven ? CTextEncoding(m_EncodingType, true) : m_pSettings->encoding;
  return WriteTextFile(ResolvePath(m_Path, m_pContext->GetBasePath()), text, encoding,
                       m_EncodingGiven);
}

CErrorText CStringContentDest::Write(std::wstring& text) {
  // The swap avoids a copy and hands the target's old string to the caller; with a null target the
  // text stays where it is.
  if (m_pTarget) m_pTarget->swap(text);
  return CErrorText();
}

}  // namespace NQuorvel
