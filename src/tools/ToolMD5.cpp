/*
 * Computes MD5 digests through OpenSSL and compares them as text. Each GetMD5 overload feeds its
 * input to a local Digest and ends with hex(), so no state is shared between calls. A failure in
 * any OpenSSL step is remembered in the Digest and comes out as an empty string.
 */
#include "tools/ToolMD5.h"

#include <openssl/evp.h>

#include <cctype>
#include <memory>
#include <vector>

#include "app/Debug.h"

namespace {

struct CtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// One digest, used once: any number of update() calls, then a single hex(), which finalises the
// context. The context is freed with the object.
class Digest {
public:
    Digest() : ctx_(EVP_MD_CTX_new()) { ok_ = ctx_ && EVP_DigestInit_ex(ctx_.get(), EVP_md5(), nullptr) == 1; }
    void update(const void* data, size_t size) {
        // After one failure ok_ stays false and later data is ignored. Skipping size 0 also keeps
        // an empty span's possibly null pointer away from OpenSSL.
        if (ok_ && size) ok_ = EVP_DigestUpdate(ctx_.get(), data, size) == 1;
    }
    std::string hex() {
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (!ok_ || EVP_DigestFinal_ex(ctx_.get(), md, &len) != 1) {
            Tools::Debug::LogError("ToolMD5==>MD5 digest failed");
            return "";
        }
        static const char* digits = "0123456789abcdef";
        std::string out(size_t(len) * 2, '0');
        for (size_t i = 0; i < len; ++i) {
            // High half first: byte 0xAF gives "af", so 16 digest bytes become 32 digits.
            out[2 * i] = digits[md[i] >> 4];
            out[2 * i + 1] = digits[md[i] & 0xf];
        }
        return out;
    }

private:
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx_;
    bool ok_ = false;
};

}  // namespace

std::string ToolMD5::GetMD5(std::string_view content) {
    if (content.empty()) {
        Tools::Debug::LogError("文件内容为空");
        return "";
    }
    Digest d;
    d.update(content.data(), content.size());
    return d.hex();
}

// A null pointer must not reach string_view, which would measure its length; as "" it takes the
// empty-text path.
std::string ToolMD5::GetMD5(const char* content) { return GetMD5(std::string_view(content ? content : "")); }

// Unlike the text overload, empty data is accepted here and gives the digest of zero bytes.
std::string ToolMD5::GetMD5(std::span<const std::uint8_t> data) {
    Digest d;
    d.update(data.data(), data.size());
    return d.hex();
}

std::string ToolMD5::GetMD5(std::istream& stream) {
    Digest d;
    std::vector<char> buffer(1 << 20);
    std::streambuf* sb = stream.rdbuf();
    if (!sb || !stream.good()) {
        Tools::Debug::LogError("ToolMD5==>stream is not readable");
        return "";
    }
    for (;;) {
        std::streamsize n = sb->sgetn(buffer.data(), std::streamsize(buffer.size()));
        if (n <= 0) break;
        d.update(buffer.data(), size_t(n));
    }
    // Reading straight from the buffer bypasses the stream's own flags, so the end is recorded by
    // hand.
    stream.setstate(std::ios::eofbit);
    return d.hex();
}

bool ToolMD5::HaveModify(std::string_view curMD5, std::string_view preMD5) {
    if (curMD5.size() != preMD5.size()) return true;
    for (size_t i = 0; i < curMD5.size(); ++i) {
        auto a = static_cast<unsigned char>(curMD5[i]), b = static_cast<unsigned char>(preMD5[i]);
        if (std::tolower(a) != std::tolower(b)) return true;
    }
    return false;
}
