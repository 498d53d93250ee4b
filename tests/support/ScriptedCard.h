#pragma once

#include <QList>
#include <QQueue>
#include <functional>

// A record card as a user fills it: each showing applies the next edit and presses
// OK (true) or Storno (false); without a step left it closes with Storno. Records
// the values and the save permission the card was shown with. `Values` is the
// card's value struct (TemplateValues, PriceLevelValues, ...).
template <typename Values> struct ScriptedCard {
    struct Step {
        std::function<void(Values&)> edit;
        bool ok = true;
    };
    QQueue<Step> steps;
    QList<Values> shown;
    QList<bool> canSave;

    std::function<bool(Values&, bool)> fn()
    {
        return [this](Values& v, bool save) {
            shown << v;
            canSave << save;
            if (steps.isEmpty())
                return false;
            const Step step = steps.dequeue();
            if (step.edit)
                step.edit(v);
            return step.ok;
        };
    }
};
