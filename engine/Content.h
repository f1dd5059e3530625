// Where template text comes from and where results go: files or strings. Each is prepared
// against the settings record of the processing step that uses it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ErrorText.h"

namespace NQuorvel {

class CProcessingContext;
struct CProcessingSettings;

class CContent {
public:
  CContent() : m_pContext(nullptr), m_pSettings(nullptr) {}
  virtual ~CContent() {}
  // Stores both (not owned), then prepares the settings record.
  void Init(CProcessingContext& context, CProcessingSettings& settings);
  virtual void Prepare() = 0;

protected:
  CProcessingContext* m_pContext;
  CProcessingSettings* m_pSettings;
};

class CContentSource : public CContent {
public:
  virtual CErrorText Read(std::wstring& text) = 0;
};

class CContentDest : public CContent {
public:
  // Writes the result of a step; the destination may take the text's buffer instead of a
  // copy, so text is left unspecified.
  virtual CErrorText Write(std::wstring& text) = 0;
};

class CFileContentSource : public CContentSource {
public:
  CFileContentSource(const std::wstring& path, uint32_t encodingType, bool encodingGiven,
                     bool skipIfMissing, bool isMainInput);
  void Prepare() override;
  CErrorText Read(std::wstring& text) override;

private:
  std::wstring m_Path;  // unresolved until read
  bool m_IsMainInput;
  uint32_t m_EncodingType;
  bool m_EncodingGiven;
  bool m_SkipIfMissing;
};

class CStringContentSource : public CContentSource {
public:
  explicit CStringContentSource(const std::wstring& text) : m_Text(text) {}
  void Prepare() override;
  CErrorText Read(std::wstring& text) override;

private:
  std::wstring m_Text;
};

class CFileContentDest : public CContentDest {
public:
  CFileContentDest(const std::wstring& path, uint32_t encodingType, bool encodingGiven,
                   bool isMainOutput);
  void Prepare() override;
  CErrorText Write(std::wstring& text) override;

private:
  std::wstring m_Path;  // unresolved until written
  bool m_IsMainOutput;
  uint32_t m_EncodingType;
  bool m_EncodingGiven;
};

class CStringContentDest : public CContentDest {
public:
  explicit CStringContentDest(std::wstring* target) : m_pTarget(target) {}
  void Prepare() override {}
  CErrorText Write(std::wstring& text) override;  // the target takes the text's buffer

private:
  std::wstring* m_pTarget;  // not owned
};

}  // namespace NQuorvel
