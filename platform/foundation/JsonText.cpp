#include "platform/foundation/JsonText.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/foundation/Value.h"

namespace platform {
namespace {

using Serializer = nlohmann::detail::serializer<Value>;

// A byte that nlohmann would not copy as it is: a control byte, '"', '\\', or any byte of a
// multi-byte (or invalid) UTF-8 sequence. DEL (0x7F) is copied as it is. Byte-wide, so that the
// loops below stay in byte lanes when vectorised.
inline unsigned char needsEscaping(unsigned char c) {
    return static_cast<unsigned char>((static_cast<signed char>(c) < 0x20) | (c == '"') | (c == '\\'));
}

// True when the text is its own JSON form between quotes. Checked 32 bytes per step with a
// branch-free inner loop (vectorised by the compiler), stopping at the first block that fails.
bool isPlainText(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    constexpr std::size_t kBlock = 32;
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        unsigned char any = 0;
        for (std::size_t j = 0; j < kBlock; ++j) any |= needsEscaping(p[i + j]);
        if (any != 0) return false;
    }
    unsigned char any = 0;
    for (; i < n; ++i) any |= needsEscaping(p[i]);
    return any == 0;
}

// A guess of the text's length, close enough that the output grows once in the common case.
std::size_t estimatedLength(const Value& value, std::size_t indent, std::size_t depth) {
    switch (value.type()) {
        case Value::value_t::object: {
            std::size_t total = 2 + indent * depth;
            for (const auto& [key, member] : value.get_ref<const Value::object_t&>())
                total += key.size() + 5 + indent * (depth + 1) + estimatedLength(member, indent, depth + 1);
            return total;
        }
        case Value::value_t::array: {
            std::size_t total = 2 + indent * depth;
            for (const auto& element : value.get_ref<const Value::array_t&>())
                total += 2 + indent * (depth + 1) + estimatedLength(element, indent, depth + 1);
            return total;
        }
        case Value::value_t::string: return value.get_ref<const std::string&>().size() + 2;
        case Value::value_t::binary: return value.get_ref<const Value::binary_t&>().size() * 4 + 40;
        default: return 24;
    }
}

class Writer {
public:
    Writer(std::string& out, int indent)
        : out_(out), pretty_(indent >= 0), step_(indent >= 0 ? static_cast<unsigned>(indent) : 0u) {}

    void write(const Value& value, unsigned current) {
        switch (value.type()) {
            case Value::value_t::object: writeObject(value.get_ref<const Value::object_t&>(), current); return;
            case Value::value_t::array: writeArray(value.get_ref<const Value::array_t&>(), current); return;
            case Value::value_t::string: {
                const auto& text = value.get_ref<const std::string&>();
                if (isPlainText(text)) quoted(text);
                else serializer().dump(value, pretty_, false, step_, current);
                return;
            }
            case Value::value_t::boolean: out_ += value.get<bool>() ? "true" : "false"; return;
            case Value::value_t::null: out_ += "null"; return;
            case Value::value_t::number_integer: integer(value.get<std::int64_t>()); return;
            case Value::value_t::number_unsigned: integer(value.get<std::uint64_t>()); return;
            default:  // floats, binary, discarded: exactly as nlohmann writes them
                serializer().dump(value, pretty_, false, step_, current);
                return;
        }
    }

private:
    void writeObject(const Value::object_t& object, unsigned current) {
        if (object.empty()) {
            out_ += "{}";
            return;
        }
        out_ += '{';
        const unsigned inner = current + step_;
        bool first = true;
        for (const auto& [key, member] : object) {
            if (!first) out_ += ',';
            first = false;
            if (pretty_) newline(inner);
            writeKey(key);
            out_ += pretty_ ? ": " : ":";
            write(member, inner);
        }
        if (pretty_) newline(current);
        out_ += '}';
    }

    void writeArray(const Value::array_t& array, unsigned current) {
        if (array.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        const unsigned inner = current + step_;
        bool first = true;
        for (const auto& element : array) {
            if (!first) out_ += ',';
            first = false;
            if (pretty_) newline(inner);
            write(element, inner);
        }
        if (pretty_) newline(current);
        out_ += ']';
    }

    void writeKey(const std::string& key) {
        if (isPlainText(key)) quoted(key);
        else serializer().dump(Value(key), false, false, 0);
    }

    void quoted(const std::string& text) {
        out_ += '"';
        out_ += text;
        out_ += '"';
    }

    template <typename Integer>
    void integer(Integer number) {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, number);
        out_.append(digits, result.ptr);
    }

    void newline(unsigned indent) {
        out_ += '\n';
        out_.append(indent, ' ');
    }

    // Made on first use only: it looks up the locale and allocates its indent buffer.
    Serializer& serializer() {
        if (!serializer_)
            serializer_.emplace(nlohmann::detail::output_adapter<char, std::string>(out_), ' ',
                                Value::error_handler_t::replace);
        return *serializer_;
    }

    std::string& out_;
    const bool pretty_;
    const unsigned step_;
    std::optional<Serializer> serializer_;
};

}  // namespace

void appendJsonText(std::string& out, const Value& value, int indent) {
    out.reserve(out.size() + estimatedLength(value, indent >= 0 ? static_cast<std::size_t>(indent) : 0, 0));
    Writer(out, indent).write(value, 0);
}

std::string jsonText(const Value& value, int indent) {
    std::string out;
    appendJsonText(out, value, indent);
    return out;
}

}  // namespace platform
