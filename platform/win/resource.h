// Resources linked into our executables and libraries (the skin archive, the
// installer payload, licence texts): brelo_embed_resource() in
// cmake/BreloResources.cmake links a file's bytes into a target and registers
// them under a type and an id before main() runs. The bytes stay where the
// loader mapped them; lookups hand out views, never copies. Two zero bytes
// follow every resource (outside its size), so a text can be used as a C
// string.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace win {

// The bytes of a resource, or nothing when no resource of that type and id
// is linked in. Type and id compare without regard to ASCII case. When a
// library loaded later carries the same type and id, its bytes are found
// until it is unloaded.
std::optional<std::string_view> FindResource(std::string_view type, std::string_view id);
// A numeric id, as "101".
std::optional<std::string_view> FindResource(std::string_view type, unsigned id);

// Called by the generated registration code of each embedded resource.
void RegisterResource(std::string_view type, std::string_view id, const void* data,
                      std::size_t size);
void UnregisterResource(std::string_view type, std::string_view id, const void* data);

}  // namespace win
