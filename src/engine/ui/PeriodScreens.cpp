#include "engine/ui/PeriodScreens.h"

#include "core/startup/MenuCommands.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "engine/ui/Tkikan.h"
#include "engine/ui/Tkikan1B.h"
#include "engine/ui/Tkikan3C.h"
#include "engine/ui/TkikanD.h"

namespace pel::engine {

namespace {

struct Instances {
    Tkikan* kikan = nullptr;
    Tkikan1B* kikan1B = nullptr;
    Tkikan3C* kikan3C = nullptr;
    TkikanD* kikanD = nullptr;
};

Instances& instances()
{
    static Instances i;
    return i;
}

template <class T>
T& instance(T*& slot)
{
    if (!slot) slot = new T;
    return *slot;
}

}  // namespace

Tkikan& kikan() { return instance(instances().kikan); }
Tkikan1B& kikan1B() { return instance(instances().kikan1B); }
Tkikan3C& kikan3C() { return instance(instances().kikan3C); }
TkikanD& kikanD() { return instance(instances().kikanD); }

void releasePeriodDialogs()
{
    Instances& i = instances();
    delete i.kikan;
    delete i.kikan1B;
    delete i.kikan3C;
    delete i.kikanD;
    i = Instances{};
}

void registerPeriodScreens()
{
    using pel::core::ScreenContext;
    using pel::core::ScreenRegistry;
    ScreenRegistry::add(QStringLiteral("kikan"), [](const ScreenContext&) { return kikan().showModal() ? 1 : 0; });
    ScreenRegistry::add(QStringLiteral("kikan3C"), [](const ScreenContext&) { return kikan3C().showModal() ? 1 : 0; });
    ScreenRegistry::add(QStringLiteral("kikanD"), [](const ScreenContext&) { return kikanD().showModal() ? 1 : 0; });
    ScreenRegistry::add(QStringLiteral("kikan1B"), [](const ScreenContext& c) {
        const auto o = c.options.get<pel::core::PeriodDialogOptions>();
        Tkikan1B& d = kikan1B();
        // The choices of the hidden groups stay hidden whatever the caller asked.
        d.setComparisonVisible(o.comparisonVisible);
        if (o.runJidouAnbunHandler) d.RadioGroup5Click();
        const bool ok = d.showModal();
        // The trial balance keeps the panel for its own period changes; the screen that hides it
        // again after an OK is the trial balance's registration.
        if (!ok && o.comparisonVisible) d.setComparisonVisible(false);
        return ok ? 1 : 0;
    });
}

}  // namespace pel::engine
