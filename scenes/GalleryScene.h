#pragma once
// The widget gallery: every UI control, a sample sentence in each UI
// language and the panoramic test picture on the sphere. Our visual test
// bench ("vyrspace --scene gallery").
namespace engine {
class Engine;
}

namespace scenes {

void BuildGallery(engine::Engine& engine);

// The sample sentences, by language code, in display order.
struct LanguageSample {
    const char* code;
    const char* name;
    const char* sentence;
};
const LanguageSample* GalleryLanguageSamples(int& count);

}  // namespace scenes
