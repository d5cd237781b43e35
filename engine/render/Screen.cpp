/*
 * Answers the screen size from the render service when the application has one, else from the
 * configured window size, and gives 0 when no application is current.
 */
#include "render/Screen.h"

#include "core/Application.h"
#include "render/RenderService.h"

namespace Engine::Screen {

int Width() {
    Application* app = Application::CurrentOrNull();
    if (!app) return 0;
    if (RenderService* s = app->FindService<RenderService>()) return s->ScreenWidth();
    return app->Config().windowWidth;
}

int Height() {
    Application* app = Application::CurrentOrNull();
    if (!app) return 0;
    if (RenderService* s = app->FindService<RenderService>()) return s->ScreenHeight();
    return app->Config().windowHeight;
}

}  // namespace Engine::Screen
