#include "scheme/formats/property_list.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>

#include "common/text.h"

namespace zoreva {

const PlistValue *PlistValue::Find(std::string_view key) const {
  for (const auto &[name, value] : entries)
    if (name == key) return &value;
  return nullptr;
}

std::string_view KindName(PlistValue::Kind kind) {
  switch (kind) {
    case PlistValue::Kind::kBoolean: return "a boolean";
    case PlistValue::Kind::kInteger: return "an <integer>";
    case PlistValue::Kind::kReal: return "a <real>";
    case PlistValue::Kind::kString: return "a <string>";
    case PlistValue::Kind::kData: return "a <data>";
    case PlistValue::Kind::kDate: return "a <date>";
    case PlistValue::Kind::kUid: return "a UID";
    case PlistValue::Kind::kArray: return "an <array>";
    case PlistValue::Kind::kDict: return "a <dict>";
  }
  return "a value";
}

namespace {

constexpr int kMaxDepth = 32;
constexpr std::size_t kMaxValues = 1 << 16;  // values made from one list, shared ones each time

// --- base64 -------------------------------------------------------------------------------

constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each base64 digit by its byte; the blanks and line ends skipped, the padding
// "=", and 64 for any other byte.
constexpr std::uint8_t kBase64Blank = 65, kBase64Padding = 66;
constexpr std::array<std::uint8_t, 256> kBase64Values = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(64);
  for (std::size_t i = 0; i < kBase64.size(); ++i)
    values[static_cast<unsigned char>(kBase64[i])] = static_cast<std::uint8_t>(i);
  for (char blank : {' ', '\t', '\n', '\r'})
    values[static_cast<unsigned char>(blank)] = kBase64Blank;
  values['='] = kBase64Padding;
  return values;
}();

}  // namespace

std::string DecodeBase64(std::string_view text, bool &valid) {
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  std::size_t size = 0;
  std::uint32_t bits = 0;
  int count = 0, padding = 0;
  valid = false;
  for (char c : text) {
    const std::uint8_t digit = kBase64Values[static_cast<unsigned char>(c)];
    if (digit < 64 && padding == 0) {
      bits = bits << 6 | digit;
      if (++count == 4) {
        bytes[size++] = static_cast<char>(bits >> 16);
        bytes[size++] = static_cast<char>(bits >> 8 & 0xFF);
        bytes[size++] = static_cast<char>(bits & 0xFF);
        bits = 0;
        count = 0;
      }
    } else if (digit == kBase64Padding) {
      ++padding;
    } else if (digit != kBase64Blank) {
      return {};
    }
  }
  if (count == 1 || padding > 2 || (padding > 0 && count + padding != 4)) return {};
  if (count == 2) bytes[size++] = static_cast<char>(bits >> 4);
  if (count == 3) {
    bytes[size++] = static_cast<char>(bits >> 10);
    bytes[size++] = static_cast<char>(bits >> 2 & 0xFF);
  }
  bytes.resize(size);
  valid = true;
  return bytes;
}

std::string EncodeBase64(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t bits = 0;
    for (std::size_t k = 0; k < 3; ++k)
      bits = bits << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) text += k <= n ? kBase64[bits >> (18 - 6 * k) & 0x3F] : '=';
  }
  return text;
}

namespace {

// --- the XML form -------------------------------------------------------------------------

class XmlReader {
 public:
  XmlReader(std::string_view bytes, const std::string &source) : bytes_(bytes), source_(source) {
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos;
         at = bytes.find('\n', at + 1))
      lineEnds_.push_back(at);
  }

  int LineOf(std::ptrdiff_t offset) const {
    if (offset < 0) return 0;
    const auto before =
        std::lower_bound(lineEnds_.begin(), lineEnds_.end(), static_cast<std::size_t>(offset));
    return 1 + static_cast<int>(before - lineEnds_.begin());
  }
  int LineOf(const pugi::xml_node &node) const { return LineOf(node.offset_debug()); }
  Error At(const pugi::xml_node &node, std::string message) const {
    return Error{source_, LineOf(node), std::move(message)};
  }

  Result<PlistValue> Value(const pugi::xml_node &node, int depth) {
    if (depth > kMaxDepth) return At(node, "values nested more than 32 deep");
    if (++made_ > kMaxValues) return At(node, "more values than a scheme file has");
    PlistValue value;
    value.line = LineOf(node);
    const std::string_view name = node.name();
    const std::string_view text = node.text().get();
    if (node.type() != pugi::node_element) return At(node, "text where a value belongs");
    if (name == "dict") return Dict(node, depth, std::move(value));
    if (name == "array") {
      value.kind = PlistValue::Kind::kArray;
      for (pugi::xml_node item = node.first_child(); item; item = item.next_sibling()) {
        Result<PlistValue> element = Value(item, depth + 1);
        if (!element) return element.error();
        value.items.push_back(std::move(*element));
      }
      return value;
    }
    if (name == "string" || name == "key") {
      value.bytes = text;
      return value;
    }
    if (name == "data") {
      bool valid = false;
      value.kind = PlistValue::Kind::kData;
      value.bytes = DecodeBase64(text, valid);
      if (!valid) return At(node, "<data> that is not base64");
      return value;
    }
    if (name == "true" || name == "false") {
      value.kind = PlistValue::Kind::kBoolean;
      value.boolean = name == "true";
      return value;
    }
    const std::string_view number = TrimSpace(text);
    if (name == "integer") {
      value.kind = PlistValue::Kind::kInteger;
      const auto [end, error] =
          std::from_chars(number.data(), number.data() + number.size(), value.integer);
      if (number.empty() || error != std::errc() || end != number.data() + number.size())
        return At(node, "<integer>" + std::string(number) + "</integer> is not a whole number");
      return value;
    }
    if (name == "real") {
      value.kind = PlistValue::Kind::kReal;
      const auto [end, error] =
          std::from_chars(number.data(), number.data() + number.size(), value.real);
      if (number.empty() || error != std::errc() || end != number.data() + number.size())
        return At(node, "<real>" + std::string(number) + "</real> is not a number");
      return value;
    }
    if (name == "date") {
      value.kind = PlistValue::Kind::kDate;
      value.bytes = text;
      return value;
    }
    return At(node, "<" + std::string(name) + "> is not a property list value");
  }

 private:
  static std::string_view TrimSpace(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
      text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
      text.remove_suffix(1);
    return text;
  }

  // A key given twice takes the later value, as the platform's own reader does.
  Result<PlistValue> Dict(const pugi::xml_node &dict, int depth, PlistValue value) {
    value.kind = PlistValue::Kind::kDict;
    for (pugi::xml_node key = dict.first_child(); key; key = key.next_sibling()) {
      if (key.type() != pugi::node_element || std::strcmp(key.name(), "key") != 0)
        return At(key, (key.type() == pugi::node_element ? "<" + std::string(key.name()) + ">"
                                                         : std::string("text")) +
                           " where a <key> belongs");
      const pugi::xml_node item = key.next_sibling();
      if (!item || std::strcmp(item.name(), "key") == 0)
        return At(key, "<key>" + std::string(key.text().get()) + "</key> has no value");
      std::string name = key.text().get();
      Result<PlistValue> element = Value(item, depth + 1);
      if (!element) return element.error();
      const auto earlier = std::find_if(value.entries.begin(), value.entries.end(),
                                        [&](const PlistEntry &entry) { return entry.key == name; });
      if (earlier != value.entries.end())
        earlier->value = std::move(*element);
      else
        value.entries.emplace_back(std::move(name), std::move(*element));
      key = item;
    }
    // A keyed archive's reference to another of its objects, as the XML form writes it.
    if (value.entries.size() == 1 && value.entries[0].key == "CF$UID" &&
        value.entries[0].value.kind == PlistValue::Kind::kInteger) {
      value.kind = PlistValue::Kind::kUid;
      value.integer = value.entries[0].value.integer;
      value.entries.clear();
    }
    return value;
  }

  std::string_view bytes_;
  const std::string &source_;
  std::vector<std::size_t> lineEnds_;  // the offset of every '\n'
  std::size_t made_ = 0;
};

}  // namespace

Result<PlistValue> ReadXmlPlist(std::string_view bytes, const std::string &source) {
  XmlReader reader(bytes, source);
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size());
  if (!parsed)
    return Error{source, reader.LineOf(parsed.offset),
                 std::string("not valid XML: ") + parsed.description()};
  const pugi::xml_node root = document.document_element();
  if (std::strcmp(root.name(), "plist") != 0)
    return reader.At(root, "not a property list: the outer element must be <plist>");
  const pugi::xml_node top = root.first_child();
  if (!top || top.next_sibling())
    return reader.At(top ? top.next_sibling() : root, "a <plist> holds one value");
  return reader.Value(top, 0);
}

namespace {

// --- the binary form ----------------------------------------------------------------------

constexpr std::string_view kBinaryMagic = "bplist00";
constexpr std::size_t kTrailerSize = 32;

class BinaryReader {
 public:
  BinaryReader(std::string_view bytes, const std::string &source)
      : bytes_(bytes), source_(source) {}

  Result<PlistValue> Read() {
    if (!bytes_.starts_with(kBinaryMagic) || bytes_.size() < kBinaryMagic.size() + kTrailerSize)
      return Fail("not a binary property list (no \"bplist00\" header and trailer)");
    const std::size_t trailer = bytes_.size() - kTrailerSize;
    offsetSize_ = Byte(trailer + 6);
    referenceSize_ = Byte(trailer + 7);
    count_ = Unsigned(trailer + 8, 8);
    const std::uint64_t top = Unsigned(trailer + 16, 8);
    table_ = Unsigned(trailer + 24, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || referenceSize_ < 1 || referenceSize_ > 8 ||
        count_ == 0 || count_ > kMaxValues || top >= count_ || table_ < kBinaryMagic.size() ||
        table_ > trailer || (trailer - table_) / offsetSize_ < count_)
      return Fail("a binary property list whose trailer does not fit it");
    return Object(top, 0);
  }

 private:
  Error Fail(std::string message) const { return Error{source_, 0, std::move(message)}; }

  unsigned Byte(std::size_t at) const { return static_cast<unsigned char>(bytes_[at]); }
  // `size` bytes from `at`, most significant first; the caller has checked the range.
  std::uint64_t Unsigned(std::size_t at, std::size_t size) const {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value = value << 8 | Byte(at + i);
    return value;
  }
  bool Fits(std::uint64_t at, std::uint64_t size) const {
    return at <= table_ && size <= table_ - at;
  }

  // A length in the low nibble of a marker, or in the integer that follows when it is 15.
  Result<std::uint64_t> Length(std::uint64_t &at, unsigned marker) const {
    if ((marker & 0xF) != 0xF) return static_cast<std::uint64_t>(marker & 0xF);
    if (!Fits(at, 1) || (Byte(at) & 0xF0) != 0x10)
      return Fail("a binary property list with a malformed length");
    const std::uint64_t size = 1ull << (Byte(at) & 0xF);
    if (size > 8 || !Fits(at + 1, size))
      return Fail("a binary property list with a malformed length");
    const std::uint64_t length = Unsigned(at + 1, size);
    at += 1 + size;
    return length;
  }

  Result<PlistValue> Object(std::uint64_t index, int depth) {
    if (index >= count_) return Fail("a binary property list refers to an object it lacks");
    if (depth > kMaxDepth) return Fail("values nested more than 32 deep");
    if (++made_ > kMaxValues) return Fail("more values than a scheme file has");
    std::uint64_t at = Unsigned(table_ + index * offsetSize_, offsetSize_);
    if (!Fits(at, 1)) return Fail("a binary property list with an object outside it");
    const unsigned marker = Byte(at++);
    const unsigned low = marker & 0xF;
    PlistValue value;
    switch (marker >> 4) {
      case 0x0:
        if (marker != 0x08 && marker != 0x09) break;
        value.kind = PlistValue::Kind::kBoolean;
        value.boolean = marker == 0x09;
        return value;
      case 0x1: {
        const std::uint64_t size = 1ull << low;
        if (size > 8 || !Fits(at, size)) break;
        value.kind = PlistValue::Kind::kInteger;
        const std::uint64_t raw = Unsigned(at, size);
        // 1, 2 and 4 bytes are unsigned, 8 bytes two's complement.
        value.integer =
            size == 8 ? std::bit_cast<std::int64_t>(raw) : static_cast<std::int64_t>(raw);
        return value;
      }
      case 0x2:
      case 0x3: {
        const std::uint64_t size = 1ull << low;
        if ((size != 4 && size != 8) || !Fits(at, size) || (marker >> 4 == 3 && size != 8)) break;
        value.kind = marker >> 4 == 2 ? PlistValue::Kind::kReal : PlistValue::Kind::kDate;
        value.real = size == 4 ? std::bit_cast<float>(static_cast<std::uint32_t>(Unsigned(at, 4)))
                               : std::bit_cast<double>(Unsigned(at, 8));
        return value;
      }
      case 0x4:
      case 0x5:
      case 0x6: {
        const Result<std::uint64_t> length = Length(at, marker);
        if (!length) return length.error();
        const std::uint64_t size = marker >> 4 == 6 ? 2 * *length : *length;
        if (*length > bytes_.size() || !Fits(at, size)) break;
        // A list may refer to one long string many times: what is copied out stays bounded.
        copied_ += size;
        if (copied_ > 8 * bytes_.size() + 65536) return Fail("more text than a scheme file has");
        const std::string_view raw = bytes_.substr(at, size);
        value.kind = marker >> 4 == 4 ? PlistValue::Kind::kData : PlistValue::Kind::kString;
        if (marker >> 4 == 6)
          value.bytes = Utf8OfUtf16(raw);
        else
          value.bytes = raw;
        return value;
      }
      case 0x8: {
        if (!Fits(at, low + 1) || low + 1 > 8) break;
        value.kind = PlistValue::Kind::kUid;
        value.integer = static_cast<std::int64_t>(Unsigned(at, low + 1));
        return value;
      }
      case 0xA:
      case 0xC:
      case 0xD: {
        const Result<std::uint64_t> length = Length(at, marker);
        if (!length) return length.error();
        const std::uint64_t references = marker >> 4 == 0xD ? 2 * *length : *length;
        if (*length > count_ || !Fits(at, references * referenceSize_)) break;
        const auto reference = [&](std::uint64_t i) {
          return Unsigned(at + i * referenceSize_, referenceSize_);
        };
        if (marker >> 4 != 0xD) {
          value.kind = PlistValue::Kind::kArray;
          value.items.reserve(
              std::min<std::uint64_t>(*length, 64));  // a length the file claims reserves little
          for (std::uint64_t i = 0; i < *length; ++i) {
            Result<PlistValue> item = Object(reference(i), depth + 1);
            if (!item) return item.error();
            value.items.push_back(std::move(*item));
          }
          return value;
        }
        value.kind = PlistValue::Kind::kDict;
        value.entries.reserve(std::min<std::uint64_t>(*length, 64));
        for (std::uint64_t i = 0; i < *length; ++i) {
          Result<PlistValue> key = Object(reference(i), depth + 1);
          if (!key) return key.error();
          if (key->kind != PlistValue::Kind::kString)
            return Fail("a binary property list with a dictionary key that is not a string");
          if (value.Find(key->bytes))
            return Fail("a binary property list with the key \"" + key->bytes + "\" twice");
          Result<PlistValue> item = Object(reference(*length + i), depth + 1);
          if (!item) return item.error();
          value.entries.emplace_back(std::move(key->bytes), std::move(*item));
        }
        return value;
      }
    }
    return Fail("a binary property list with a malformed object (marker 0x" + Hex(marker) + ")");
  }

  static std::string Hex(unsigned value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02x", value & 0xFF);
    return text;
  }

  static std::string Utf8OfUtf16(std::string_view raw) {
    std::string text;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
      char32_t unit =
          static_cast<unsigned char>(raw[i]) << 8 | static_cast<unsigned char>(raw[i + 1]);
      if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < raw.size()) {
        const char32_t next =
            static_cast<unsigned char>(raw[i + 2]) << 8 | static_cast<unsigned char>(raw[i + 3]);
        if (next >= 0xDC00 && next < 0xE000) {
          unit = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
          i += 2;
        }
      }
      if (unit >= 0xD800 && unit < 0xE000) unit = 0xFFFD;
      AppendUtf8(text, unit);
    }
    return text;
  }

  std::string_view bytes_;
  const std::string &source_;
  unsigned offsetSize_ = 0, referenceSize_ = 0;
  std::uint64_t count_ = 0, table_ = 0;
  std::size_t made_ = 0, copied_ = 0;
};

// Writes objects depth first, each value its own object (nothing shared).
class BinaryWriter {
 public:
  std::string Write(const PlistValue &root) {
    Count(root);
    referenceSize_ = objects_ < 256 ? 1 : objects_ < 65536 ? 2 : 4;
    body_ = kBinaryMagic;
    Object(root);
    const std::uint64_t table = body_.size();
    const std::size_t offsetSize = table < 256 ? 1 : table < 65536 ? 2 : 4;
    for (std::uint64_t offset : offsets_) Put(offset, offsetSize);
    body_.append(6, '\0');
    body_ += static_cast<char>(offsetSize);
    body_ += static_cast<char>(referenceSize_);
    Put(offsets_.size(), 8);
    Put(0, 8);
    Put(table, 8);
    return body_;
  }

 private:
  void Count(const PlistValue &value) {
    ++objects_;
    for (const PlistValue &item : value.items) Count(item);
    for (const auto &entry : value.entries) {
      ++objects_;  // the key
      Count(entry.value);
    }
  }

  void Put(std::uint64_t value, std::size_t size) {
    for (std::size_t i = size; i-- > 0;) body_ += static_cast<char>(value >> (8 * i) & 0xFF);
  }

  void Marker(unsigned type, std::uint64_t length) {
    if (length < 15) {
      body_ += static_cast<char>(type << 4 | length);
      return;
    }
    body_ += static_cast<char>(type << 4 | 0xF);
    body_ += static_cast<char>(0x13);
    Put(length, 8);
  }

  void String(std::string_view text) {
    offsets_.push_back(body_.size());
    Marker(0x5, text.size());  // the archives written here hold ASCII text only
    body_ += text;
  }

  // Writes the value, its children after it, and returns its object number.
  std::uint64_t Object(const PlistValue &value) {
    const std::uint64_t number = offsets_.size();
    offsets_.push_back(body_.size());
    using Kind = PlistValue::Kind;
    switch (value.kind) {
      case Kind::kBoolean: body_ += static_cast<char>(value.boolean ? 0x09 : 0x08); break;
      case Kind::kInteger:
        body_ += static_cast<char>(0x13);
        Put(static_cast<std::uint64_t>(value.integer), 8);
        break;
      case Kind::kReal:
      case Kind::kDate:
        body_ += static_cast<char>(value.kind == Kind::kReal ? 0x23 : 0x33);
        Put(std::bit_cast<std::uint64_t>(value.real), 8);
        break;
      case Kind::kString:
      case Kind::kData:
        Marker(value.kind == Kind::kString ? 0x5 : 0x4, value.bytes.size());
        body_ += value.bytes;
        break;
      case Kind::kUid:
        body_ += static_cast<char>(0x83);
        Put(static_cast<std::uint64_t>(value.integer), 4);
        break;
      case Kind::kArray:
      case Kind::kDict: {
        const bool dict = value.kind == Kind::kDict;
        const std::size_t length = dict ? value.entries.size() : value.items.size();
        Marker(dict ? 0xD : 0xA, length);
        const std::size_t references = body_.size();
        body_.append((dict ? 2 : 1) * length * referenceSize_, '\0');
        std::vector<std::uint64_t> numbers;
        if (dict) {
          for (const auto &entry : value.entries) {
            numbers.push_back(offsets_.size());
            String(entry.key);
          }
          for (const auto &entry : value.entries) numbers.push_back(Object(entry.value));
        } else {
          for (const PlistValue &item : value.items) numbers.push_back(Object(item));
        }
        for (std::size_t i = 0; i < numbers.size(); ++i)
          for (std::size_t k = 0; k < referenceSize_; ++k)
            body_[references + i * referenceSize_ + k] =
                static_cast<char>(numbers[i] >> (8 * (referenceSize_ - 1 - k)) & 0xFF);
        break;
      }
    }
    return number;
  }

  std::string body_;
  std::vector<std::uint64_t> offsets_;
  std::size_t objects_ = 0, referenceSize_ = 1;
};

}  // namespace

Result<PlistValue> ReadBinaryPlist(std::string_view bytes, const std::string &source) {
  return BinaryReader(bytes, source).Read();
}

std::string WriteBinaryPlist(const PlistValue &value) { return BinaryWriter().Write(value); }

pugi::xml_node AppendXmlPropertyList(pugi::xml_document &document) {
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  document.append_child(pugi::node_doctype)
      .set_value(
          "plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
  pugi::xml_node plist = document.append_child("plist");
  plist.append_attribute("version") = "1.0";
  return plist.append_child("dict");
}

}  // namespace zoreva
