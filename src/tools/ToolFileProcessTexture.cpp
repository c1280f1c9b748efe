/*
 * Decodes image bytes into textures, copies and scales them, encodes JPEGs and saves pictures to
 * the photo folder. Saving is a chain: PhotoFolder and PhotoFileName give the path, DeCompress
 * makes a readable copy, EncodeToJPG turns its pixels into bytes and WriteFileByFileStream stores
 * them. The image helpers report failure as a null or empty result; SaveTextureToLocal turns that,
 * or a standard exception, into one log line and an empty optional.
 */
#include <clocale>
#include <filesystem>
#include <fstream>

#include <stb/stb_image_write.h>

#include "app/AppSettings.h"
#include "app/Debug.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "tools/ToolFileProcess.h"
#include "tools/ToolSafePath.h"

using engine::render::Texture;
using engine::render::TexturePtr;
namespace fs = std::filesystem;

TexturePtr ToolFileProcess::ConvertBytesToTexture2D(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return nullptr;
    return Texture::decode(bytes.data(), bytes.size());
}

TexturePtr ToolFileProcess::DeCompress(const Texture& source, engine::render::Renderer* renderer) {
    if (source.isRenderTarget()) {
        int w = source.width(), h = source.height();
        std::vector<std::uint8_t> px;
        if (renderer) px = renderer->readPixels(const_cast<Texture*>(&source), w, h);
        // The size check covers both a missing renderer, where px stays empty, and a read-back of
        // the wrong length: 2 by 3 pixels must give 2 * 3 * 4 = 24 bytes.
        if (px.size() != size_t(w) * size_t(h) * 4) return Texture::create(source.width(), source.height());
        return Texture::fromPixels(w, h, std::move(px));
    }
    return Texture::fromPixels(source.width(), source.height(), source.pixels());  // none for an empty source
}

void ToolFileProcess::ResizeTexture(TexturePtr& source, int width, int height) {
    if (!source || width < 1 || height < 1) return;
    // The scaling is done on a copy, so other holders of the old texture keep their size. source
    // is repointed last, which leaves it untouched when the copy fails.
    TexturePtr scaled = Texture::fromPixels(source->width(), source->height(), source->pixels());
    if (!scaled) return;
    scaled->setWrap(source->wrap());
    scaled->setFilter(source->filter());
    scaled->resize(width, height);
    source = std::move(scaled);
}

ToolFileProcess::Bytes ToolFileProcess::EncodeToJPG(const Texture& texture, int quality) {
    Bytes out;
    if (texture.width() < 1 || texture.height() < 1 || texture.pixels().empty()) return out;
    // The encoder delivers its output in pieces, so the sink appends each one to the vector passed
    // as context.
    auto sink = [](void* context, void* data, int size) {
        auto* bytes = static_cast<Bytes*>(context);
        auto* p = static_cast<const std::uint8_t*>(data);
        bytes->insert(bytes->end(), p, p + size);
    };
    if (!stbi_write_jpg_to_func(sink, &out, texture.width(), texture.height(), 4, texture.pixels().data(), quality))
        out.clear();
    return out;
}

std::string ToolFileProcess::PhotoFolder() {
    if (engine::Platform::isAndroid()) return "/sdcard/DCIM/VyrPhotos";
    return app::AppSettings::UserCacheDir() + "/VyrPhotos";
}

std::string ToolFileProcess::PhotoFileName(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[128];
    size_t n = std::strftime(buffer, sizeof buffer, "%x %X", &local);
    std::string name(buffer, n);
    for (char& c : name) {
        // "/" would split the name into folders, so a time such as 14:07:09 becomes 14_07_09 and
        // slashes in the date become "-".
        if (c == '/') c = '-';
        else if (c == ':') c = '_';
    }
    name += ".jpg";
    // A locale whose date form holds other separators must still give one
    // name inside the folder.
    if (!ToolSafePath::IsSafeName(name)) {
        for (char& c : name)
            if (c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20) c = '_';
        // Last resort, for instance when the name is still too long: the seconds count is plain
        // digits and passes the rules.
        if (!ToolSafePath::IsSafeName(name)) name = std::to_string(static_cast<long long>(when)) + ".jpg";
    }
    return name;
}

std::optional<std::string> ToolFileProcess::SaveTextureToLocal(const Texture& texture) {
    const std::string folder = PhotoFolder();
    const std::string path = folder + "/" + PhotoFileName(std::time(nullptr));
    try {
        std::error_code ec;
        fs::create_directories(engine::Platform::mapDevicePath(folder), ec);
        // The error code is rethrown so that a folder failure reaches the same catch as encoding
        // and writing. A folder that already exists sets no error.
        if (ec) throw std::system_error(ec, "cannot create \"" + folder + "\"");
        TexturePtr readable = DeCompress(texture);
        Bytes jpg = readable ? EncodeToJPG(*readable, 75) : Bytes{};
        if (jpg.empty()) throw std::runtime_error("the picture could not be encoded");
        WriteFileByFileStream(path, jpg);
    } catch (const std::exception& e) {
        Tools::Debug::LogError(std::string("保存图片到本地Error：") + e.what());
        return std::nullopt;
    }
    Tools::Debug::Log("保存图片到本地：" + path);
    return path;
}
