// The exception family of the component framework. Framework code throws a
// concrete ...Impl by value (DORVIK_THROW); callers catch a reference to
// Dorvik::Exception or to one of its abstract kinds and read it through the
// five getters. A concrete exception answers QueryInterface for its own id
// and IUnknown's only, never for the ids of its abstract bases.
#pragma once

#include <cerrno>
#include <string>
#include <utility>

#include "browser/components/public/dorvik.h"

namespace Dorvik {

// {6673011B-6A7E-467A-8ED3-62AF7DA80E2D}
inline constexpr GUID IID_Exception = {0x6673011B, 0x6A7E, 0x467A, {0x8E, 0xD3, 0x62, 0xAF, 0x7D, 0xA8, 0x0E, 0x2D}};
// {12BF2954-819A-4C11-B126-43C445342A29}
inline constexpr GUID IID_SystemException = {0x12BF2954, 0x819A, 0x4C11,
                                             {0xB1, 0x26, 0x43, 0xC4, 0x45, 0x34, 0x2A, 0x29}};
// {27806A0C-AAFE-4561-BC83-5A5EA5B4D2A3}
inline constexpr GUID IID_NullException = {0x27806A0C, 0xAAFE, 0x4561,
                                           {0xBC, 0x83, 0x5A, 0x5E, 0xA5, 0xB4, 0xD2, 0xA3}};
// {EBAD7FDE-0CE0-4031-81A3-DA3F168562CF}
inline constexpr GUID IID_ArgumentException = {0xEBAD7FDE, 0x0CE0, 0x4031,
                                               {0x81, 0xA3, 0xDA, 0x3F, 0x16, 0x85, 0x62, 0xCF}};
// {FD840BA7-F280-4E69-871D-1270102E86EB}
inline constexpr GUID IID_ArgumentNullException = {0xFD840BA7, 0xF280, 0x4E69,
                                                   {0x87, 0x1D, 0x12, 0x70, 0x10, 0x2E, 0x86, 0xEB}};

class Exception : public IUnknown {
 public:
  virtual std::string GetSourceFile() const = 0;
  virtual int GetSourceLine() const = 0;
  virtual std::string GetMessageText() const = 0;
  virtual int GetErrorCode() const = 0;  // errno at the throw site for SystemException, else 0
  virtual std::string GetTypeName() const = 0;

 protected:
  ~Exception() = default;
};

class SystemException : public Exception {
 protected:
  ~SystemException() = default;
};
class ApplicationException : public Exception {
 protected:
  ~ApplicationException() = default;
};
class NullException : public ApplicationException {
 protected:
  ~NullException() = default;
};
class ArgumentException : public ApplicationException {
 protected:
  ~ArgumentException() = default;
};
class ArgumentNullException : public ArgumentException {
 protected:
  ~ArgumentNullException() = default;
};

// The state every concrete exception carries. Thrown by value: the count
// exists for the interface's sake and nothing releases a thrown exception.
template <class T>
class ExceptionObject : public T {
 public:
  ExceptionObject(std::string sourceFile, int sourceLine, std::string message, int errorCode = 0)
      : m_sourceFile(std::move(sourceFile)), m_message(std::move(message)), m_line(sourceLine), m_errorCode(errorCode) {}
  ExceptionObject(const ExceptionObject& other)
      : T(), m_sourceFile(other.m_sourceFile), m_message(other.m_message), m_line(other.m_line),
        m_errorCode(other.m_errorCode), m_count(other.m_count) {}
  ExceptionObject& operator=(const ExceptionObject&) = delete;
  virtual ~ExceptionObject() = default;

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    HRESULT hr = InternalQueryInterface(iid, object);
    if (Succeeded(hr)) AddRef();
    return hr;
  }
  long AddRef() override { return ++m_count; }
  long Release() override { return --m_count; }  // never deletes: not made with new

  std::string GetSourceFile() const override { return m_sourceFile; }
  int GetSourceLine() const override { return m_line; }
  std::string GetMessageText() const override { return m_message; }
  int GetErrorCode() const override { return m_errorCode; }

  virtual HRESULT InternalQueryInterface(REFIID iid, void** object) = 0;

 private:
  std::string m_sourceFile;
  std::string m_message;
  int m_line;
  int m_errorCode;
  long m_count = 1;
};

class ExceptionImpl final : public ExceptionObject<Exception> {
 public:
  ExceptionImpl(std::string sourceFile, int sourceLine, std::string message)
      : ExceptionObject(std::move(sourceFile), sourceLine, std::move(message)) {}
  ~ExceptionImpl() override;
  std::string GetTypeName() const override;
  HRESULT InternalQueryInterface(REFIID iid, void** object) override;
};

class SystemExceptionImpl final : public ExceptionObject<SystemException> {
 public:
  SystemExceptionImpl(std::string sourceFile, int sourceLine, std::string message, int errorCode)
      : ExceptionObject(std::move(sourceFile), sourceLine, std::move(message), errorCode) {}
  ~SystemExceptionImpl() override;
  std::string GetTypeName() const override;
  HRESULT InternalQueryInterface(REFIID iid, void** object) override;
};

class NullExceptionImpl final : public ExceptionObject<NullException> {
 public:
  NullExceptionImpl(std::string sourceFile, int sourceLine, std::string message)
      : ExceptionObject(std::move(sourceFile), sourceLine, std::move(message)) {}
  ~NullExceptionImpl() override;
  std::string GetTypeName() const override;
  HRESULT InternalQueryInterface(REFIID iid, void** object) override;
};

class ArgumentExceptionImpl final : public ExceptionObject<ArgumentException> {
 public:
  ArgumentExceptionImpl(std::string sourceFile, int sourceLine, std::string message)
      : ExceptionObject(std::move(sourceFile), sourceLine, std::move(message)) {}
  ~ArgumentExceptionImpl() override;
  std::string GetTypeName() const override;
  HRESULT InternalQueryInterface(REFIID iid, void** object) override;
};

class ArgumentNullExceptionImpl final : public ExceptionObject<ArgumentNullException> {
 public:
  ArgumentNullExceptionImpl(std::string sourceFile, int sourceLine, std::string message)
      : ExceptionObject(std::move(sourceFile), sourceLine, std::move(message)) {}
  ~ArgumentNullExceptionImpl() override;
  std::string GetTypeName() const override;
  HRESULT InternalQueryInterface(REFIID iid, void** object) override;
};

}  // namespace Dorvik

// DORVIK_THROW(ArgumentExceptionImpl, "name不能为空") throws with the throw
// site's file and line. DORVIK_THROW_SYSTEM reads errno before the message
// is built, so making the message cannot change the code it carries.
#define DORVIK_THROW(kind, message) throw ::Dorvik::kind(__FILE__, __LINE__, (message))
#define DORVIK_THROW_SYSTEM(message)                                                \
  do {                                                                              \
    const int dorvik_errno_ = errno;                                                \
    throw ::Dorvik::SystemExceptionImpl(__FILE__, __LINE__, (message), dorvik_errno_); \
  } while (0)
#define DORVIK_THROW_SYSTEM_CODE(message, code) \
  throw ::Dorvik::SystemExceptionImpl(__FILE__, __LINE__, (message), (code))
