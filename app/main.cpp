#include "core/Application.h"
int main() {
    Engine::Application app;
    app.RunFrames(10);
    return 0;
}
