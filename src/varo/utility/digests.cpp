/*
 * Computes MD5 and SHA-1 digests as hexadecimal text. Texts go through the byte versions and files
 * through DigestFile, which turns a failure into a log entry and an empty result.
 */
#include "varo/utility/digests.h"

#include "platform/runtime/console.h"
#include "platform/runtime/digest.h"
#include "platform/runtime/file_stream.h"
#include "varo/utility/varo_logger.h"

namespace VARO {
namespace {

using Platform::Digest;
using Platform::DigestKind;
using Platform::ToHex;

// The logger is a parameter because MD5 failures go to the console and SHA-1 failures to
// VAROLogger. Check for an empty result before comparing: two unreadable files would seem equal.
std::string DigestFile(DigestKind kind, const std::string& path, void (*log)(std::exception_ptr)) {
    try {
        Platform::FileStream file(path, Platform::FileMode::Read);
        return ToHex(Digest(kind, file));
    } catch (const std::exception&) {
        log(std::current_exception());
        return {};
    }
}

}  // namespace

// Formats without hashing: the bytes 10 and 255 give "0aff".
std::string MD5::ToString(QL::ByteView bytes) {
    return ToHex(bytes);
}

std::string MD5::BytesMD5(QL::ByteView bytes) {
    return ToHex(Digest(DigestKind::Md5, bytes));
}

std::string MD5::StringMD5(std::string_view text) {
    // An empty text still gives a full digest of 32 digits, unlike an unreadable file.
    return BytesMD5(QL::AsBytes(text));
}

std::string MD5::StreamMD5(Platform::Stream& stream) {
    return ToHex(Digest(DigestKind::Md5, stream));
}

std::string MD5::FileMD5(const std::string& path) {
    return DigestFile(DigestKind::Md5, path, Platform::Console::Exception);
}

std::string SHA1::BytesSHA1(QL::ByteView bytes) {
    return ToHex(Digest(DigestKind::Sha1, bytes));
}

std::string SHA1::StringSHA1(std::string_view text) {
    return BytesSHA1(QL::AsBytes(text));
}

std::string SHA1::StreamSHA1(Platform::Stream& stream) {
    return ToHex(Digest(DigestKind::Sha1, stream));
}

std::string SHA1::FileSHA1(const std::string& path) {
    return DigestFile(DigestKind::Sha1, path, VAROLogger::Exception);
}

}  // namespace VARO
