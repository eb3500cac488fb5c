// Containers and the encodings that make or read them.
#include <openssl/evp.h>

#include "ContainerFile.h"
#include "Functions.h"
#include "TextOps.h"

namespace calc::fn {

namespace {

// A container gives its stored file bytes, or nothing when it has no binary data. Any other value
// gives its text as UTF-8, so the text "é" yields two bytes. Base64Encode, Base64EncodeRFC and
// CryptDigest all read their input through this.
std::vector<std::uint8_t> bytesOf(const Value& v) {
    std::vector<std::uint8_t> bytes;
    if (v.type() == Value::Type::Container) {
        if (v.binary()) bytes = ContainerFile::fileBytes(*v.binary());
    } else {
        std::string utf8 = TextOps::toUtf8(v.asText());
        bytes.assign(utf8.begin(), utf8.end());
    }
    return bytes;
}

// Null for anything but a container with binary data, and also when sniffImage does not recognise
// the bytes as an image.
std::optional<ContainerFile::ImageInfo> imageOf(const Value& v) {
    if (v.type() != Value::Type::Container || !v.binary()) return std::nullopt;
    return ContainerFile::sniffImage(ContainerFile::fileBytes(*v.binary()));
}

}  // namespace

// Invalid Base64 is an error. With one argument, the decoded bytes are read back as UTF-8 text.
// With a second argument, they become a container file of that name, and an empty name is
// rejected.
Value base64Decode(Args& a, EvalContext&) {
    auto bytes = ContainerFile::decodeBase64(a[0].asText());
    if (!bytes) throw CalcError(errc::kGeneric, "Base64Decode: the text is not valid Base64");
    if (a.size() == 1) return Value::text(TextOps::fromUtf8(std::string(bytes->begin(), bytes->end())));
    std::string name = TextOps::toUtf8(a[1].asText());
    if (name.empty()) throw CalcError(errc::kGeneric, "Base64Decode: the file name is empty");
    return Value::container(ContainerFile::make(*bytes, name));
}

Value base64Encode(Args& a, EvalContext&) {
    std::vector<std::uint8_t> bytes = bytesOf(a[0]);
    std::string plain = ContainerFile::encodeBase64(bytes.data(), bytes.size());
    return Value::text(TextOps::fromAscii(plain));
}

// The shared encoder's output is stripped of every CR and LF first, so only the chosen RFC decides
// the line breaks.
Value base64EncodeRfc(Args& a, EvalContext&) {
    // 1421 breaks lines at 64 characters and 2045 (MIME) at 76, with CR LF; 2152, 3548 and
    // 4648 write one line.
    const long long rfc = whole(a[0]);
    std::vector<std::uint8_t> bytes = bytesOf(a[1]);
    std::string text = ContainerFile::encodeBase64(bytes.data(), bytes.size());
    std::string plain;
    for (char ch : text)
        if (ch != '\r' && ch != '\n') plain += ch;
    switch (rfc) {
    case 1421:
    case 2045: {
        const std::size_t width = rfc == 1421 ? 64 : 76;
        std::string lines;
        // 100 characters under 2045 give a 76-character line, CR LF, then a 24-character line. No
        // CR LF follows the last line, and empty input gives empty text.
        for (std::size_t i = 0; i < plain.size(); i += width) {
            if (i) lines += "\r\n";
            lines += plain.substr(i, width);
        }
        return Value::text(TextOps::fromAscii(lines));
    }
    case 2152:
    case 3548:
    case 4648:
        return Value::text(TextOps::fromAscii(plain));
    default:
        // Any other number, including a non-whole one that whole() turns into an unlisted value,
        // ends in an error rather than a guessed format.
        throw CalcError(errc::kGeneric, "Base64EncodeRFC: unknown RFC number " + std::to_string(rfc));
    }
}

Value cryptDigest(Args& a, EvalContext&) {
    // The digest's bytes as a container, as FileMaker gives them; Base64Encode shows them.
    const std::u16string algorithm = TextOps::foldCase(a[1].asText());
    static const std::pair<const char16_t*, const char*> kAlgorithms[] = {
        {u"md5", "MD5"},       {u"sha1", "SHA1"},     {u"sha224", "SHA224"},
        {u"sha256", "SHA256"}, {u"sha384", "SHA384"}, {u"sha512", "SHA512"},
    };
    const char* name = nullptr;
    for (const auto& [folded, evpName] : kAlgorithms)
        if (algorithm == folded) name = evpName;
    if (!name) throw CalcError(errc::kGeneric, "CryptDigest: unknown algorithm \"" + TextOps::toUtf8(a[1].asText()) + "\"");
    const std::vector<std::uint8_t> bytes = bytesOf(a[0]);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_Digest returns 1 on success and sets `length` to the digest's size, for example 32 bytes
    // for SHA256. Only those bytes are copied into the container.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_get_digestbyname(name), nullptr) != 1)
        throw CalcError(errc::kGeneric, "CryptDigest failed");
    return Value::container(ContainerFile::make(std::vector<std::uint8_t>(digest, digest + length), "digest"));
}

// A value that is not a recognised image gives 0 rather than an error; getWidth does the same.
Value getHeight(Args& a, EvalContext&) {
    auto image = imageOf(a[0]);
    if (!image) return Value::number(0L);
    return Value::number(static_cast<long>(image->height));
}

Value getWidth(Args& a, EvalContext&) {
    auto image = imageOf(a[0]);
    if (!image) return Value::number(0L);
    return Value::number(static_cast<long>(image->width));
}

// The attribute name is case-folded. A value that is not a container with binary data, and any
// unknown attribute name, give empty text. A container's file name is its text form.
Value getContainerAttribute(Args& a, EvalContext&) {
    const std::u16string name = TextOps::foldCase(a[1].asText());
    if (a[0].type() != Value::Type::Container || !a[0].binary()) return Value::text({});
    const std::vector<std::uint8_t> bytes = ContainerFile::fileBytes(*a[0].binary());
    if (name == u"filename") return Value::text(a[0].asText());
    if (name == u"filesize") return Value::number(bytes.size());
    auto image = ContainerFile::sniffImage(bytes);
    if (name == u"width") return Value::number(image ? static_cast<long>(image->width) : 0L);
    if (name == u"height") return Value::number(image ? static_cast<long>(image->height) : 0L);
    // The "all" attribute joins its lines with CR. Width and Height appear only when the bytes are
    // recognised as an image.
    if (name == u"all") {
        std::u16string out = u"Filename: " + a[0].asText() + u"\rSize: " +
                             TextOps::fromAscii(std::to_string(bytes.size()));
        if (image)
            out += u"\rWidth: " + TextOps::fromAscii(std::to_string(image->width)) + u"\rHeight: " +
                   TextOps::fromAscii(std::to_string(image->height));
        return Value::text(std::move(out));
    }
    return Value::text({});
}

}  // namespace calc::fn
