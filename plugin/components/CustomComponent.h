// CustomComponent: what every section of the dialog shares, between the toolkit view and the
// thirteen component classes. The dialog never asks which class a section is: it asks the
// section how it follows the dialog's width and left column, how far the stacking moves past
// it, what it gives when the dialog closes, and which text input (if any) it holds. Adding a
// kind of section means writing its class; the dialog's walks over its sections stay as they
// are.
//
// Every component stores its own origin (_x, _y) and builds its inner views in its own
// coordinates; updateSize applies the stored geometry again.
//
// Ownership: made with std::make_shared and owned by the dialog's component list.
// Thread: main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/Inspection.h"
#include "ui/View.h"

namespace ui {
class TextField;
class TextFieldDelegate;
class TextView;
class TextViewDelegate;
}  // namespace ui

namespace brelka {

class CustomMenuDelegate;

class CustomComponent : public ui::View {
public:
    // The dialog's geometry a section follows when it re-lays out.
    struct DialogColumns {
        double width = 0;       // the dialog's whole width
        double width_left = 0;  // its left (title) column; 0 while no item has a title
        // The left column the section's shown wrap was made with when growths were skipped
        // since (deferred layout); none when the section is up to date with the latest one.
        std::optional<double> previous_width_left;
    };

    // The dialog's handlers a shown section hands its inputs to.
    struct DialogHandlers {
        ui::TextFieldDelegate* text_field = nullptr;
        ui::TextViewDelegate* text_view = nullptr;
        CustomMenuDelegate* menu = nullptr;
    };

    // What a closing dialog collects from a section. Sections that are not counted take no
    // number among value_N / text_N; counted display-only sections have no value and store
    // empty texts.
    struct Collected {
        bool counted = false;
        std::optional<std::string> value;
        std::optional<std::string> text;
    };

    // The rule a one-line input is checked against when the dialog closes.
    struct ValidationRule {
        std::string_view title;
        bool password = false;
        std::string_view pattern;  // an ICU pattern, or a calculation when `calculation`
        bool calculation = false;
    };

    ~CustomComponent() override;

    // Applies the stored geometry: frame and inner views, exactly one copy of each.
    virtual void updateSize() = 0;
    // Takes the dialog's width and left column and rebuilds; answers by how much the
    // section's height changed (a re-wrapped text), which the dialog adds to its own.
    virtual double relayout(const DialogColumns& columns) = 0;
    // Moves the section to `y` in the panel as the stacking places it.
    virtual void placeAt(double y);
    // How far the stacking moves down past this section, its spacing included.
    virtual double stackingAdvance() const = 0;
    // Hands the section's inputs to the dialog's handlers as it goes on screen.
    virtual void connect(const DialogHandlers&) {}

    // The value and display text a closing dialog collects; the same answer inspect() gives.
    virtual Collected collect() const { return {}; }
    // Whether the collection's diagnostic line shows this section's value and display text.
    virtual bool logsCollection() const { return false; }

    // The section's text input, counted among the dialog's inputs ("input #N") and reached
    // by the return key's move of the focus; nullptr for the others.
    virtual ui::TextField* lineInput() const { return nullptr; }
    virtual ui::TextView* areaInput() const { return nullptr; }
    // Whether the section's input asks for the initial focus.
    virtual bool wantsFocus() const { return false; }
    // The rule its one-line input is checked against; none for sections without one.
    virtual std::optional<ValidationRule> validationRule() const { return std::nullopt; }
    // Whether the section wraps a text over as many lines as the dialog's width needs.
    virtual bool wrapsText() const { return false; }

    double _x = 0;
    double _y = 0;

protected:
    CustomComponent(double x, double y);

    // The view tree's description of the section: its class and texts, with the value and
    // display text from collect().
    ui::Inspection inspection(std::string className,
                              std::vector<std::pair<std::string, std::string>> texts) const;
};

}  // namespace brelka
