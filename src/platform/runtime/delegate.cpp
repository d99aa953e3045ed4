/*
 * Cuts the bare method name out of the readable type name of a BoundMethod.
 */
#include "platform/runtime/delegate.h"

#include "platform/runtime/type.h"

namespace QL::Platform {

// The name reads "BoundMethod<&Class.Method>" or "BoundMethod<&(Class.Method(int) const)>".
std::string MethodName(const std::type_info& boundMethod) {
    const std::string name = DottedName(boundMethod);
    std::string method;
    int depth = 0;
    for (const char c :
         std::string_view(name).substr(name.find_first_not_of("&(", name.find('&')))) {
        if (depth == 0 && (c == '(' || c == '>' || c == '[')) {
            break;
        }
        depth += (c == '<') - (c == '>');
        // Each dot outside template arguments drops the qualifier before it, so
        // "Class<A.B>.Method" loses its class at the second dot only.
        if (depth == 0 && c == '.') {
            method.clear();
        } else {
            method += c;
        }
    }
    return method;
}

}  // namespace QL::Platform
