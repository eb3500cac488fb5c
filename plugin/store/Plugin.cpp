/*
 * Keeps the plugin's Get and Set settings in one process-wide store behind a mutex: a live
 * dictionary, a history of saved copies, and a position into that history. Set checks a text
 * selector against the settable keys, turns its one or two further arguments into a value and
 * writes it into the live dictionary. Get answers from the screen, from the "value_N" and "text_N"
 * entries a dialog left, or from the live entries. Any refused selector or argument writes a
 * reason line through Diagnostics, with a near keyword as a hint, and answers the wrong-parameters
 * text. saveGetSetDictionary pushes the live settings onto the history and restores defaults, and
 * the "clear" selector steps back through that history.
 */
#include "store/Plugin.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "host/Bundle.h"
#include "host/Diagnostics.h"
#include "store/Nearest.h"
#include "store/Saturating.h"
#include "ui/Screen.h"

namespace brelka {

namespace {

// The shared state, read and written only with `mutex` held. `position` counts how many history
// entries "clear" can still reach: a save sets it to the history size, and each clear lowers it by
// one and copies that entry back into `live`.
struct Store {
    std::mutex mutex;
    Dictionary live;
    std::vector<Dictionary> memory;  // oldest first, never trimmed
    std::int64_t position = 0;
};

Store& store() {
    static Store* instance = new Store;  // lives until the process ends, past static teardown
    return *instance;
}

// The selectors Brelka_Set accepts. refuseSelector also searches this list for hints, and uses it
// to tell a Get caller that a key belongs to Set. set handles clear and dialog_icon itself; reset
// first empties the live dictionary and is then stored like any other key.
constexpr std::array kSettable = {
    CFG::dialog_title,        CFG::dialog_blur,        CFG::dialog_width,
    CFG::dialog_min_width,    CFG::dialog_timeout,     CFG::dialog_position,
    CFG::dialog_icon,         CFG::default_button,     CFG::cancel_button,
    CFG::compatibility_mode,  CFG::progress_title,     CFG::progress_position,
    CFG::calculation_period,  CFG::last_error,         CFG::last_error_message,
    CFG::clear,               CFG::reset,
};

// The selectors Brelka_Get accepts. The screen size, device family and dialog value and text keys
// are computed or looked up specially, not read directly as entries.
constexpr std::array kGettable = {
    CFG::dialog_title,        CFG::dialog_blur,         CFG::dialog_width,
    CFG::dialog_min_width,    CFG::dialog_timeout,      CFG::dialog_position,
    CFG::compatibility_mode,  CFG::progress_position,   CFG::calculation_period,
    CFG::last_error,          CFG::last_error_message,  CFG::dialog_button,
    CFG::dialog_value,        CFG::dialog_text,         CFG::dialog_all_values,
    CFG::dialog_all_text,     CFG::last_dialog_position, CFG::screen_width,
    CFG::screen_height,       CFG::device_family,
};

// Built once, so every refusal returns the same text, copied into each answer.
const std::string kWrongParameters(rawValue(Errors::kWrongParameters));
const std::string kNoError(rawValue(Errors::kNoError));

// Returns null when the key is absent, so callers can tell a missing entry from one that holds an
// empty text.
const Value* find(const Dictionary& dictionary, std::string_view key) {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : &it->second;
}

// Returns null both when the key is missing and when it holds a number, a boolean or a picture.
const std::string* findText(const Dictionary& dictionary, std::string_view key) {
    const Value* value = find(dictionary, key);
    return value ? std::get_if<std::string>(value) : nullptr;
}

// An existing entry is overwritten in place. Otherwise a new entry is added with a copy of the
// key.
void putEntry(Dictionary& dictionary, std::string_view key, Value value) {
    auto it = dictionary.find(key);
    if (it != dictionary.end()) {
        it->second = std::move(value);
    } else {
        dictionary.emplace(std::string(key), std::move(value));
    }
}

// Erasing a key that is not present does nothing.
void eraseEntry(Dictionary& dictionary, std::string_view key) {
    auto it = dictionary.find(key);
    if (it != dictionary.end()) {
        dictionary.erase(it);
    }
}

// The stored text of a "value_N" or "text_N" entry, copied out under the lock.
std::optional<std::string> storedText(std::string_view key) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (const std::string* text = findText(s.live, key)) {
        return *text;
    }
    return std::nullopt;
}

// Copies `text` with `separator` written in place of each PARAMETER_DELIMITER. For example, with
// delimiter D, "aDbDc" and ", " give "a, b, c". A text without the delimiter comes back unchanged,
// and an empty separator simply drops the delimiters.
std::string replaceDelimiter(std::string_view text, std::string_view separator) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(PARAMETER_DELIMITER, start);
        // When no delimiter remains, npos as the length takes the rest of the text. Otherwise only
        // the part before the delimiter is copied.
        out.append(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) {
            return out;
        }
        out.append(separator);
        // The search resumes after the whole delimiter, so its own characters are never searched
        // again.
        start = at + PARAMETER_DELIMITER.size();
    }
}

// The built-in icon a text or number names, or nothing for an unknown name.
std::optional<std::string_view> iconNamed(std::string_view text) {
    // The comparisons are exact and case-sensitive, so "Stop" is unknown. Note and question, 1 and
    // 3, share one icon.
    if (text == "0" || text == "stop") {
        return "error_icon";
    }
    if (text == "1" || text == "3" || text == "note" || text == "question") {
        return "note_icon";
    }
    if (text == "2" || text == "caution") {
        return "caution_icon";
    }
    return std::nullopt;
}

std::optional<std::string_view> iconNumbered(double number) {
    // The number goes through saturatingInt64 before matching, so only numbers it maps to 0 to 3
    // name an icon.
    switch (saturatingInt64(number)) {
    case 0: return "error_icon";
    case 1:
    case 3: return "note_icon";
    case 2: return "caution_icon";
    default: return std::nullopt;
    }
}

// What an argument of Get or Set holds, for a reason line.
std::string describeArgument(const Value* value) {
    // Null means the parameter was not passed at all. Any value that is not a text, a number or a
    // boolean is described as a picture.
    if (value == nullptr) return "there is none";
    if (auto text = std::get_if<std::string>(value)) {
        std::string out = "here it is the text ";
        Diagnostics::appendQuoted(out, *text);
        return out;
    }
    if (auto number = std::get_if<double>(value)) return "here it is the number " + numberAsText(*number);
    if (std::holds_alternative<bool>(*value)) return "here it is a boolean";
    return "here it is a picture";
}

std::string quotedKey(std::string_view key) {
    std::string out;
    Diagnostics::appendQuoted(out, key);
    return out;
}

// Says why `function` refused its selector, and answers the refusal.
template <typename Keys, typename OtherKeys>
std::string refuseSelector(std::string_view function, const Dictionary& parameters, const Keys& keys,
                           const OtherKeys& others, std::string_view otherFunction) {
    // Called both when param_0 is missing or not a text and when it is a text outside `keys`. It
    // first checks whether the selector belongs to the other function, so "screen_width" given to
    // Set is reported as only for Brelka_Get; otherwise it suggests the nearest key, if one is
    // near.
    const Value* first = find(parameters, "param_0");
    const std::string* selector = first ? std::get_if<std::string>(first) : nullptr;
    if (selector == nullptr) {
        Diagnostics::reason(std::string(function) + ": the first argument must be a selector (a text), " +
                            describeArgument(first));
        return kWrongParameters;
    }
    std::string line = "no selector " + quotedKey(*selector);
    if (std::find(others.begin(), others.end(), *selector) != others.end()) {
        line += " in " + std::string(function) + "; it is only for " + std::string(otherFunction);
    } else if (std::optional<std::string_view> meant = nearestWord(*selector, keys)) {
        // A distance of 0 means the two words differ only in letter case, which nearestWord
        // accepts, so the hint points out that selectors are case-sensitive.
        line += editDistanceIgnoringCase(*selector, *meant) == 0 ? "; selectors are case-sensitive: did you mean "
                                                                 : "; did you mean ";
        line += quotedKey(*meant) + "?";
    }
    Diagnostics::reason(line);
    return kWrongParameters;
}

// Says why `key` refused its second argument, with a near word it may have meant.
std::string refuseArgument(std::string_view key, std::string_view needs, const Value* argument,
                           std::optional<std::string_view> meant = std::nullopt) {
    // Always answers the wrong-parameters text, so callers can return it directly. The hint is
    // added only when the caller found a near word.
    std::string line = quotedKey(key) + " needs " + std::string(needs) + " as its second argument, " +
                       describeArgument(argument);
    if (meant) line += "; did you mean " + quotedKey(*meant) + "?";
    Diagnostics::reason(line);
    return kWrongParameters;
}

}  // namespace

// The copy is taken under the lock, so the caller can read it without holding the mutex.
Dictionary Plugin::get_set_dictionary() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return s.live;
}

// Swaps rather than copies, so replacing the whole dictionary costs no deep copy. The history and
// position are left as they are.
void Plugin::set_get_set_dictionary(Dictionary dictionary) {
    Store& s = store();
    Dictionary old;
    {
        std::lock_guard lock(s.mutex);
        old.swap(s.live);
        s.live.swap(dictionary);
    }
    // The old entries (perhaps large images) are released outside the lock.
}

// The callback runs with the store mutex held. std::mutex is not recursive, so the callback must
// not call back into these store functions.
void Plugin::modify_get_set_dictionary(const std::function<void(Dictionary&)>& change) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    change(s.live);
}

std::vector<Dictionary> Plugin::get_set_memory() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return s.memory;
}

std::int64_t Plugin::get_set_memory_position() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return s.position;
}

std::optional<Value> Plugin::value(std::string_view key) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (const Value* found = find(s.live, key)) {
        return *found;
    }
    return std::nullopt;
}

// An empty `value` removes the key; otherwise the entry is inserted or overwritten. `old` is
// declared before the guard, so a replaced value is destroyed after the mutex is released.
void Plugin::setValue(std::string_view key, std::optional<Value> value) {
    Store& s = store();
    std::optional<Value> old;
    std::lock_guard lock(s.mutex);
    auto it = s.live.find(key);
    if (value) {
        if (it != s.live.end()) {
            old = std::move(it->second);
            it->second = std::move(*value);
        } else {
            s.live.emplace(std::string(key), std::move(*value));
        }
    } else if (it != s.live.end()) {
        s.live.erase(it);
    }
}

// Locals declared before the guard take the live entries and the history, so both are freed after
// unlocking. Position 0 makes a following "clear" do nothing.
void Plugin::resetAll() {
    Store& s = store();
    Dictionary live;
    std::vector<Dictionary> memory;
    std::lock_guard lock(s.mutex);
    live.swap(s.live);
    memory.swap(s.memory);
    s.position = 0;
}

// Takes no lock; the callers below hold the mutex. The position default is "default" twice, joined
// by PARAMETER_DELIMITER, the same joined form set() stores for a two-argument Set.
void Plugin::applyDefaultGet(Dictionary& d) {
    eraseEntry(d, CFG::dialog_icon);
    putEntry(d, CFG::dialog_blur, false);
    for (auto key : {CFG::calculation_period, CFG::progress_position, CFG::progress_title,
                     CFG::dialog_title, CFG::dialog_timeout, CFG::dialog_min_width,
                     CFG::dialog_width}) {
        eraseEntry(d, key);
    }
    std::string position = "default";
    position += PARAMETER_DELIMITER;
    position += "default";
    putEntry(d, CFG::dialog_position, std::move(position));
}

void Plugin::applyDefaultSet(Dictionary& d) {
    eraseEntry(d, CFG::dialog_icon);
    putEntry(d, CFG::default_button, std::string("1"));
    eraseEntry(d, CFG::cancel_button);
}

// The next "clear" restores exactly the copy pushed here. For example, after two saves memory
// holds 2 copies and position is 2. A clear sets position 1 and restores memory[1], a second
// restores memory[0], and a third does nothing. The history itself never shrinks.
void Plugin::saveGetSetDictionary() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.memory.push_back(s.live);
    s.position = static_cast<std::int64_t>(s.memory.size());
    applyDefaultGet(s.live);
    applyDefaultSet(s.live);
}

void Plugin::setDefaultGetDictionary() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    applyDefaultGet(s.live);
}

void Plugin::setDefaultSetDictionary() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    applyDefaultSet(s.live);
}

// A linear search over a short fixed list.
bool Plugin::isKeyFromSettable(std::string_view key) {
    return std::find(kSettable.begin(), kSettable.end(), key) != kSettable.end();
}

bool Plugin::isKeyFromGettable(std::string_view key) {
    return std::find(kGettable.begin(), kGettable.end(), key) != kGettable.end();
}

// Screen and dialog-result keys are answered before the fallback to a stored entry. A gettable key
// with no stored entry answers an empty text, not an error.
std::string Plugin::get(const Dictionary& parameters) {
    const std::string* selector = findText(parameters, "param_0");
    if (selector == nullptr || !isKeyFromGettable(*selector)) {
        return refuseSelector("Brelka_Get", parameters, kGettable, kSettable, "Brelka_Set");
    }
    const std::string_view key = *selector;
    if (key == CFG::screen_width) {
        return numberWithFraction(ui::Screen::main().bounds().width());
    }
    if (key == CFG::screen_height) {
        return numberWithFraction(ui::Screen::main().bounds().height());
    }
    if (key == CFG::device_family) {
        return ui::Screen::main().idiom() == ui::UserInterfaceIdiom::pad ? "iPad" : "iPhone";
    }
    if (key == CFG::dialog_value || key == CFG::dialog_text) {
        const Value* item = find(parameters, "param_1");
        if (item == nullptr) {
            return refuseArgument(key, "the item number", item);
        }
        // The item's text form, appended to the value or text prefix, names the value_N or text_N
        // entry the last dialog stored. storedText takes the lock itself, so none is held here.
        std::string entry(key == CFG::dialog_value ? kValueEntryPrefix : kTextEntryPrefix);
        appendValueAsText(entry, *item);
        if (Diagnostics::enabled()) {
            Diagnostics::log(entry);
        }
        if (std::optional<std::string> text = storedText(entry)) {
            return *text;
        }
        Diagnostics::reason(quotedKey(key) + ": the last dialog gave no value for item " +
                            quotedKey(valueAsText(*item)) + " (items count from 1, in the order of the description)");
        return kWrongParameters;
    }
    if (key == CFG::dialog_all_values || key == CFG::dialog_all_text) {
        // A missing or non-text separator is refused before the joined values are looked up.
        const std::string* separator = findText(parameters, "param_1");
        if (separator == nullptr) {
            return refuseArgument(key, "the separator (a text)", find(parameters, "param_1"));
        }
        auto joined = storedText(key);
        if (!joined) {
            Diagnostics::reason(quotedKey(key) + ": no dialog has given values yet");
            return kWrongParameters;
        }
        return replaceDelimiter(*joined, *separator);
    }
    Store& s = store();
    // The lock is held only for the lookup and the conversion, so the returned text does not
    // change with later settings.
    std::lock_guard lock(s.mutex);
    const Value* stored = find(s.live, key);
    return stored ? valueAsText(*stored) : std::string();
}

// A missing second argument leaves the icon alone and answers no error. A picture is stored as it
// is. Texts, numbers and booleans name a built-in icon, with true counting as 1 (note) and false
// as 0 (stop). On success the answer is the argument's text, not the icon name.
std::string Plugin::setIcon(const Dictionary& parameters) {
    const Value* argument = find(parameters, "param_1");
    if (argument == nullptr) {
        return kNoError;
    }
    if (auto image = std::get_if<ImageRef>(argument)) {
        setValue(CFG::dialog_icon, Value(*image));
        return kNoError;
    }
    std::optional<std::string_view> name;
    if (auto text = std::get_if<std::string>(argument)) {
        name = iconNamed(*text);
    } else if (auto number = std::get_if<double>(argument)) {
        name = iconNumbered(*number);
    } else if (auto flag = std::get_if<bool>(argument)) {
        name = iconNumbered(*flag ? 1 : 0);
    }
    if (!name) {
        constexpr std::array<std::string_view, 4> kIconNames = {"stop", "note", "question", "caution"};
        const auto* text = std::get_if<std::string>(argument);
        // A near icon name is offered only when the argument was a text.
        return refuseArgument(CFG::dialog_icon,
                              "a picture, a number from 0 to 3 or one of the texts stop, note, question and "
                              "caution",
                              argument, text ? nearestWord(*text, kIconNames) : std::nullopt);
    }
    // Loaded outside the lock; a missing resource removes the entry.
    ImageRef icon = Bundle::image(*name);
    // A missing resource turns into an empty optional, so setValue erases the entry.
    setValue(CFG::dialog_icon, icon ? std::optional<Value>(std::move(icon)) : std::nullopt);
    return valueAsText(*argument);
}

std::string Plugin::set(const Dictionary& parameters) {
    if (Diagnostics::enabled()) {
        Diagnostics::log(describeDictionary(parameters));
    }
    const std::string* selector = findText(parameters, "param_0");
    if (selector == nullptr || !isKeyFromSettable(*selector)) {
        return refuseSelector("Brelka_Set", parameters, kSettable, kGettable, "Brelka_Get");
    }
    const std::string_view key = *selector;
    Store& s = store();
    if (key == CFG::clear) {
        Dictionary old;
        {
            std::lock_guard lock(s.mutex);
            // At position 0, because nothing was saved or every step was taken, clear changes
            // nothing but still answers no error.
            if (s.position >= 1) {
                --s.position;
                // A copy: later settings must not rewrite the history they came from.
                old.swap(s.live);
                s.live = s.memory[static_cast<std::size_t>(s.position)];
            }
        }
        return kNoError;
    }
    if (key == CFG::dialog_icon) {
        return setIcon(parameters);
    }
    if (key == CFG::reset) {
        set_get_set_dictionary({});
    }

    // Two arguments are joined into one text with PARAMETER_DELIMITER; if param_1 is missing, the
    // text starts with the delimiter. One argument keeps its own type. No argument leaves `value`
    // empty, which removes the key.
    std::optional<Value> value;
    const Value* first = find(parameters, "param_1");
    if (const Value* second = find(parameters, "param_2")) {
        std::string joined;
        if (first) {
            appendValueAsText(joined, *first);
        }
        joined += PARAMETER_DELIMITER;
        appendValueAsText(joined, *second);
        value = std::move(joined);
    } else if (first) {
        value = *first;
    }
    // The answer is the stored value's text, or the no-error text when the key was removed.
    std::string answer = value ? valueAsText(*value) : kNoError;
    if (Diagnostics::enabled()) {
        std::string line = "Set ";
        if (value) {
            appendForLog(line, answer);
        } else {
            line += "(nothing)";
        }
        line += " for ";
        line += key;
        Diagnostics::log(line);
    }
    setValue(key, std::move(value));
    return answer;
}

}  // namespace brelka
