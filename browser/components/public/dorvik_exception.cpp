#include "browser/components/public/dorvik_exception.h"

namespace Dorvik {
namespace {

// Answers IUnknown and the one id of the concrete class, through the
// Exception view of the object (the only base of each concrete class).
HRESULT Answer(Exception* self, REFIID own, REFIID iid, void** object) {
  if (iid == IID_IUnknown || iid == own) {
    *object = self;
    return S_OK;
  }
  return E_NOINTERFACE;
}

}  // namespace

// The destructors, type names and vtables live here only, so an exception
// thrown by a component library stays valid after that library is unloaded.

ExceptionImpl::~ExceptionImpl() = default;
std::string ExceptionImpl::GetTypeName() const { return "Dorvik::Exception"; }
HRESULT ExceptionImpl::InternalQueryInterface(REFIID iid, void** object) {
  return Answer(this, IID_Exception, iid, object);
}

SystemExceptionImpl::~SystemExceptionImpl() = default;
std::string SystemExceptionImpl::GetTypeName() const { return "Dorvik::SystemException"; }
HRESULT SystemExceptionImpl::InternalQueryInterface(REFIID iid, void** object) {
  return Answer(this, IID_SystemException, iid, object);
}

NullExceptionImpl::~NullExceptionImpl() = default;
std::string NullExceptionImpl::GetTypeName() const { return "Dorvik::NullException"; }
HRESULT NullExceptionImpl::InternalQueryInterface(REFIID iid, void** object) {
  return Answer(this, IID_NullException, iid, object);
}

ArgumentExceptionImpl::~ArgumentExceptionImpl() = default;
std::string ArgumentExceptionImpl::GetTypeName() const { return "Dorvik::ArgumentException"; }
HRESULT ArgumentExceptionImpl::InternalQueryInterface(REFIID iid, void** object) {
  return Answer(this, IID_ArgumentException, iid, object);
}

ArgumentNullExceptionImpl::~ArgumentNullExceptionImpl() = default;
std::string ArgumentNullExceptionImpl::GetTypeName() const { return "Dorvik::ArgumentNullException"; }
HRESULT ArgumentNullExceptionImpl::InternalQueryInterface(REFIID iid, void** object) {
  return Answer(this, IID_ArgumentNullException, iid, object);
}

}  // namespace Dorvik
