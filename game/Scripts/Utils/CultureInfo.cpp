#include "Scripts/Utils/CultureInfo.h"

#include "core/Application.h"

namespace Utils {

namespace {
// The culture is the run's: a culture one application sets never reaches the next.
struct RunCulture : Engine::Service {
    explicit RunCulture(Engine::Application&) {}
    CultureInfo culture;
};

// Formatting tested with no application at all has a culture of the process, which no run reads.
CultureInfo& OutsideRuns() {
    static CultureInfo culture;
    return culture;
}
}  // namespace

const CultureInfo& CultureInfo::Invariant() {
    static const CultureInfo invariant;
    return invariant;
}

const CultureInfo& CultureInfo::Current() {
    Engine::Application* app = Engine::Application::CurrentOrNull();
    if (!app) return OutsideRuns();
    const RunCulture* run = app->FindService<RunCulture>();
    return run ? run->culture : Invariant();
}

void CultureInfo::SetCurrent(const CultureInfo& culture) {
    if (Engine::Application* app = Engine::Application::CurrentOrNull())
        app->GetService<RunCulture>().culture = culture;
    else
        OutsideRuns() = culture;
}

}  // namespace Utils
