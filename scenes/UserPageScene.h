#pragma once
// The user pages of "VyrSpace": the page and tile templates, the canvas the
// pages open on (above the main screen, below the feed) with the page
// manager, and a development scene that opens the signed-in user's page.
namespace engine {
class Engine;
}

namespace scenes {

// The templates "Prefabs/UserPage/UserPageController_Base" and
// "Prefabs/UserPage/PreVideoUser", and the scene "user-demo" (register it
// after the application's scenes, which keep their build indices).
void RegisterUserPageTemplates(engine::Engine& e);
// The pages' canvas and parent, and the UserPageManager; after the main camera exists.
void AddUserPages(engine::Engine& e);

}  // namespace scenes
