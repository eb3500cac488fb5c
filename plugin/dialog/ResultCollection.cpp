// What a closed dialog leaves in the store: a value and a display text per counted section,
// both lists joined, and where the panel stood.
#include <string>

#include "dialog/InputDialog.h"
#include "host/Diagnostics.h"
#include "store/Config.h"
#include "store/Plugin.h"

namespace brelka {

// Gathers every entry in a local dictionary first, then copies them into the store in one modify
// call and saves once, so the store never holds a half-written result.
void InputDialog::prepareGetSetDirectory() {
    std::string allValues;
    std::string allText;
    Dictionary entries;
    // Only counted sections take a number, so skipped ones leave no gap: counted A, uncounted B
    // and counted C give entries 1 and 2.
    std::size_t number = 1;
    for (const auto& section : view_components_) {
        CustomComponent::Collected item = section->collect();
        if (!item.counted) continue;
        std::string value = std::move(item.value).value_or(std::string());
        std::string text = std::move(item.text).value_or(std::string());
        const std::string n = std::to_string(number);
        // Building the log line is skipped unless a sink listens.
        if (section->logsCollection() && Diagnostics::enabled()) {
            std::string line = "value_" + n + " = ";
            appendForLog(line, value);
            line += " text_" + n + " = ";
            appendForLog(line, text);
            Diagnostics::log(line);
        }
        allValues += value;
        allValues += PARAMETER_DELIMITER;
        allText += text;
        allText += PARAMETER_DELIMITER;
        entries.insert_or_assign(std::string(kValueEntryPrefix) + n, Value(std::move(value)));
        entries.insert_or_assign(std::string(kTextEntryPrefix) + n, Value(std::move(text)));
        ++number;
    }
    // With no counted section both joined lists stay empty and nothing is removed.
    if (!allValues.empty()) allValues.pop_back();
    if (!allText.empty()) allText.pop_back();
    entries.insert_or_assign(std::string(CFG::dialog_all_values), Value(std::move(allValues)));
    entries.insert_or_assign(std::string(CFG::dialog_all_text), Value(std::move(allText)));

    // Without a view, the position recorded is that of a default-constructed rectangle.
    const ui::Rect frame = view_ ? view_->frame() : ui::Rect{};
    entries.insert_or_assign(std::string(CFG::last_dialog_position),
                             Value(numberWithFraction(frame.x()) + std::string(PARAMETER_DELIMITER) +
                                   numberWithFraction(frame.y())));

    Plugin::modify_get_set_dictionary([&entries](Dictionary& store) {
        for (auto& [key, value] : entries) store.insert_or_assign(key, std::move(value));
    });
    Plugin::saveGetSetDictionary();
}

}  // namespace brelka
