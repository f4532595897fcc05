/*
 * Reads a stored value as a boolean by visiting the variant with one overload per type, so a type
 * added to StoredValue needs an overload here too.
 */
#include "platform/Platform.h"

#include <cctype>

namespace platform {

bool storedBool(const StoredValue& value) {
    struct Reader {
        bool operator()(bool b) const { return b; }
        bool operator()(int64_t i) const { return i != 0; }
        bool operator()(double d) const { return d != 0; }  // NaN is non-zero, as the store reads it
        bool operator()(const std::string& s) const {
            size_t i = 0;
            while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
            if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
            while (i < s.size() && s[i] == '0') ++i;  // "007" reads as 7
            // Empty or blank text, a lone sign and bare zeros such as "-00" end here.
            if (i >= s.size()) return false;
            char c = s[i];
            // The rest is ignored: "12abc" is true, but "0.5" stops at the point and is false.
            return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
        }
        bool operator()(const std::vector<std::string>&) const { return false; }
    };
    return std::visit(Reader{}, value);
}

}  // namespace platform
