// The object manager and the window.external object through their one
// export: each answers only IComponent, and what it makes answers its own
// interfaces and no other, each view counted once.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "browser/components/public/dorvik.h"
#include "browser/components/public/ibindery.h"
#include "browser/components/public/iplugbay.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

// Describes one library: ownIds are what its object answers besides IUnknown and IComponent, and
// foreignIds are the other library's ids, which it must refuse.
struct Shipped {
  const char* library;
  std::vector<const Dorvik::GUID*> ownIds;     // beside IUnknown and IComponent
  std::vector<const Dorvik::GUID*> foreignIds;  // interfaces it must not answer
};

class ShippedComponentsTest : public testing::TestWithParam<Shipped> {};

TEST_P(ShippedComponentsTest, CreateObjectAndQueryInterfaceAnswerOnlyTheirOwnIds) {
  const Shipped& shipped = GetParam();
  const std::string path = testenv::BuildPath(BRELO_BROWSER_PROGRAM_DIR) + "/" + shipped.library;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto create = reinterpret_cast<CreateObjectFunction>(dlsym(module, "CreateObject"));
  ASSERT_NE(create, nullptr);

  void* const sentinel = reinterpret_cast<void*>(0x1234);
  void* object = sentinel;
  // CreateObject accepts only IID_IComponent. It refuses even IUnknown, along with the other
  // library's main ids.
  for (const Dorvik::GUID* refused : {&Dorvik::IID_IUnknown, &IID_IPlugbay, &IID_ICefV8Object}) {
    EXPECT_EQ(create(refused, &object), Dorvik::E_NOINTERFACE);
    EXPECT_EQ(object, sentinel) << "a refusal leaves the out pointer alone";
  }
  EXPECT_EQ(create(&IID_IComponent, nullptr), Dorvik::E_INVALIDARG);
  ASSERT_EQ(create(&IID_IComponent, &object), Dorvik::S_OK);
  auto* component = static_cast<IComponent*>(object);

  std::vector<const Dorvik::GUID*> answered = {&Dorvik::IID_IUnknown, &IID_IComponent};
  answered.insert(answered.end(), shipped.ownIds.begin(), shipped.ownIds.end());
  long count = 1;
  for (const Dorvik::GUID* id : answered) {
    void* view = sentinel;
    ASSERT_EQ(component->QueryInterface(*id, &view), Dorvik::S_OK);
    ASSERT_NE(view, nullptr);
    ++count;
    // The view is the same object: asked for IUnknown it gives the primary address.
    void* primary = nullptr;
    ASSERT_EQ(static_cast<Dorvik::IUnknown*>(view)->QueryInterface(Dorvik::IID_IUnknown, &primary), Dorvik::S_OK);
    ++count;
    EXPECT_EQ(primary, object);
  }
  for (const Dorvik::GUID* id : shipped.foreignIds) {
    void* view = sentinel;
    EXPECT_EQ(component->QueryInterface(*id, &view), Dorvik::E_NOINTERFACE);
    EXPECT_EQ(view, nullptr);
  }
  EXPECT_EQ(component->QueryInterface(IID_IComponent, nullptr), Dorvik::E_INVALIDARG);
  // The last Release must return 0, which ends the object before the library is unloaded.
  for (long left = count - 1; left >= 0; --left) EXPECT_EQ(component->Release(), left);
  dlclose(module);
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, ShippedComponentsTest,
    testing::Values(Shipped{"libBindery.so", {&IID_IBindery, &IID_ICefV8ContextHandler}, {&IID_ICefV8Object, &IID_IPlugbay}},
                    Shipped{"libPortico.so", {&IID_ICefV8Object}, {&IID_IBindery, &IID_ICefV8ContextHandler}}),
    [](const testing::TestParamInfo<Shipped>& info) {
      // Strips "lib" and everything from the first '.', so "libBindery.so" becomes "Bindery" and
      // "libPortico.so" becomes "Portico".
      std::string name = info.param.library;
      return name.substr(3, name.find('.') - 3);
    });

}  // namespace
