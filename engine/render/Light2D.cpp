/*
 * Keeps a light registered with the render service while enabled; removal tolerates an application
 * or service that no longer exists.
 */
#include "render/Light2D.h"

#include "core/Application.h"
#include "render/RenderService.h"

namespace Engine {

void Light2D::OnEnable() { Application::Current().GetService<RenderService>().AddLight(this); }

void Light2D::OnDisable() {
    if (Application* app = Application::CurrentOrNull())
        if (RenderService* s = app->FindService<RenderService>()) s->RemoveLight(this);
}

}  // namespace Engine
