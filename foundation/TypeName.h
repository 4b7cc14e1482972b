// Readable class names for object names and diagnostics.
#pragma once

#include <string>
#include <typeinfo>

namespace ws {

// The class name without namespaces or template arguments: ws::Box<ws::Item> gives "Box".
std::string ShortTypeName(const std::type_info& type);

}  // namespace ws
