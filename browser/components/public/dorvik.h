// The component model the browser deliverables are built on: a counted base
// interface asked for other interfaces by GUID, the component interface every
// plug-in library offers through its one export, and the exception family the
// framework throws. Libraries built apart meet only through these vtables,
// CreateObject and the standard types in the signatures, so the order of the
// virtual functions below is part of the contract.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

namespace Dorvik {

// Windows-style result codes: 0 success, negative failure.
using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }

struct GUID {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];
};
using REFIID = const GUID&;

// Byte for byte, as four 32-bit words.
inline bool IsEqualGUID(REFIID a, REFIID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator==(REFIID a, REFIID b) { return IsEqualGUID(a, b); }

// {D4F46887-7781-4B85-8696-2F083A322200}
inline constexpr GUID IID_IUnknown = {0xD4F46887, 0x7781, 0x4B85, {0x86, 0x96, 0x2F, 0x08, 0x3A, 0x32, 0x22, 0x00}};

// Not the Windows interface of the same name: this system's own.
class IUnknown {
 public:
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual long AddRef() = 0;
  virtual long Release() = 0;

 protected:
  ~IUnknown() = default;  // objects go through Release
};

}  // namespace Dorvik

// {540AC71E-7CE2-4226-9CDF-185323FDEEFA}
inline constexpr Dorvik::GUID IID_IComponent = {0x540AC71E, 0x7CE2, 0x4226,
                                                {0x9C, 0xDF, 0x18, 0x53, 0x23, 0xFD, 0xEE, 0xFA}};

class IPlugbay;

// Every plug-in component. Init gets the list entry's "arguments" text.
class IComponent : public Dorvik::IUnknown {
 public:
  virtual void Init(IPlugbay* manager, const std::string& arguments) = 0;
  virtual void Uninit(IPlugbay* manager) = 0;
};

// The reference count for every interface of T. T puts a virtual destructor
// and InternalQueryInterface (answering its own ids, never counting) after
// the functions of its first interface.
template <class T>
class ComObject final : public T {
 public:
  using T::T;

  Dorvik::HRESULT QueryInterface(Dorvik::REFIID iid, void** object) override {
    if (!object) return Dorvik::E_INVALIDARG;
    *object = nullptr;
    Dorvik::HRESULT hr = this->InternalQueryInterface(iid, object);
    if (Dorvik::Succeeded(hr)) AddRef();
    return hr;
  }
  long AddRef() override { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }
  long Release() override {
    long left = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<long> m_count{1};
};

// The one export of every component library: 0 and a counted pointer for
// the id the library answers, E_NOINTERFACE otherwise.
extern "C" {
using CreateObjectFunction = Dorvik::HRESULT (*)(const Dorvik::GUID* iid, void** object);
}
