// A picture kept up to date from the views' damage must be exactly the whole drawing, after
// every kind of change a person makes to a dialog: typing, editing starting and ending, a list
// scrolled and a row chosen, a switch flipped, a button held, a dialog over a blurred backdrop
// appearing and going away (animated), and text growing past its label.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ToolkitFixture.h"
#include "ui/BlurView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/Switch.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"

namespace ui::testing {
namespace {

// Rows serves as both data source and delegate for twelve rows titled "Depot 1" to "Depot 12". A
// cell is dequeued by the identifier "row" when one is free and made otherwise.
struct Rows : TableViewDataSource, TableViewDelegate {
    int numberOfRows(TableView&) override { return 12; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, int row) override {
        auto cell = table.dequeueReusableCell("row");
        if (!cell) cell = std::make_shared<TableViewCell>("row");
        cell->textLabel().setText("Depot " + std::to_string(row + 1));
        // Each call gives the cell a new highlight view, so a reused cell's selected background is
        // replaced rather than kept.
        auto highlight = std::make_shared<View>();
        highlight->setBackgroundColor(Color::rgb255(17, 108, 214));
        cell->setSelectedBackgroundView(std::move(highlight));
        return cell;
    }
};

// A dialog over a dark blur: a rounded panel with a shadow, holding a field and a button.
class Sheet : public ViewController {
public:
    std::shared_ptr<TextField> field;
    std::shared_ptr<Button> button;

    void viewDidLoad() override {
        // The blur spans the controller's whole view, so everything behind the panel is seen
        // through it.
        view().addSubview(std::make_shared<BlurView>(BlurStyle::dark, view().bounds()));
        auto panel = std::make_shared<View>(Rect(312, 250, 400, 200));
        panel->setBackgroundColor(Color::white());
        panel->layer().cornerRadius = 12;
        panel->layer().shadowOpacity = 0.4;
        panel->layer().shadowRadius = 8;
        view().addSubview(panel);
        field = std::make_shared<TextField>(Rect(20, 40, 360, 34));
        field->setBorderStyle(TextBorderStyle::roundedRect);
        field->setPlaceholder("Name");
        panel->addSubview(field);
        button = std::make_shared<Button>(Rect(20, 130, 360, 44));
        button->setTitle("Deliver");
        panel->addSubview(button);
    }
};

// The fixture lays out one screen of several controls and brings the FrameRenderer up to date
// once, so each test starts from a complete picture.
class PartialRedrawTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        root->view().setBackgroundColor(Color::rgb255(242, 242, 247));
        title = add<Label>(Rect(20, 20, 300, 30));
        title->setText("Deliveries");
        title->setFont(FontSpec{"Helvetica Bold", 22});
        table = add<TableView>(Rect(20, 70, 300, 200));
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        notes = add<TextView>(Rect(360, 70, 300, 120));
        notes->setText("Leave at the back door.");
        signedSwitch = add<Switch>(Rect(360, 210, 0, 0));
        field = add<TextField>(Rect(20, 300, 300, 34));
        field->setBorderStyle(TextBorderStyle::roundedRect);
        send = add<Button>(Rect(360, 300, 120, 34));
        send->setTitle("Send");
        // The FrameRenderer keeps its own canvas at scale 2. Each update() redraws only damaged
        // regions and answers them.
        frames = std::make_unique<FrameRenderer>(*window, 2);
        frames->update();
    }

    // Brings the picture up to date and compares it with a whole drawing; answers the share
    // of the screen drawn again.
    double expectSameAsWhole(const std::string& step) {
        SCOPED_TRACE(step);
        const std::vector<PixelRect> redrawn = frames->update();
        const Canvas whole = Renderer::renderCanvas(*window, 2);
        const Canvas& kept = frames->canvas();
        EXPECT_EQ(kept.width, whole.width);
        EXPECT_EQ(kept.height, whole.height);
        // Pixels are compared only when the sizes match, since a size mismatch has already been
        // reported above.
        if (kept.pixels.size() == whole.pixels.size()) {
            std::size_t differing = 0, first = 0;
            for (std::size_t i = 0; i < whole.pixels.size(); ++i) {
                // differing++ == 0 is true only for the first mismatch, so first keeps that index.
                // Its x and y are in scaled canvas pixels.
                if (kept.pixels[i] != whole.pixels[i] && differing++ == 0) first = i;
            }
            EXPECT_EQ(differing, 0u) << "first at x " << first % whole.width << ", y " << first / whole.width;
        }
        // The share adds the redrawn rectangles' areas, counting any overlap twice. One 100x50
        // rectangle on a 1000x500 canvas gives 5000 / 500000 = 0.01.
        double area = 0;
        for (const PixelRect& r : redrawn) area += static_cast<double>(r.width) * r.height;
        return area / (static_cast<double>(whole.width) * whole.height);
    }

    Rows rows;
    std::shared_ptr<Label> title;
    std::shared_ptr<TableView> table;
    std::shared_ptr<TextView> notes;
    std::shared_ptr<Switch> signedSwitch;
    std::shared_ptr<TextField> field;
    std::shared_ptr<Button> send;
    std::unique_ptr<FrameRenderer> frames;
};

// Each step makes a change, lets pending work run through idle(), then checks the picture and
// bounds the share redrawn. The "nothing" step must redraw nothing at all.
TEST_F(PartialRedrawTest, ChangesOnTheScreenDrawOnlyWhatTheyTouch) {
    struct Step {
        const char* name;
        std::function<void()> change;
        double mostDrawn;  // the largest share of the screen the step may draw again
    };
    // The order matters: typing needs the field made first responder by the earlier tap, and
    // "editing ends" needs a current responder to resign.
    const std::vector<Step> steps = {
        {"nothing", [] {}, 0},
        {"editing starts", [&] { user->tap(*field); }, 0.03},
        {"a key", [&] { Keyboard::shared().type("P"); }, 0.03},
        {"more keys", [&] { Keyboard::shared().type("arcel"); }, 0.03},
        {"a key deleted", [&] { Keyboard::shared().deleteBackward(); }, 0.03},
        {"the text view edited", [&] { user->tap(*notes); Keyboard::shared().type(" Ring twice."); }, 0.1},
        {"the list scrolled", [&] { user->scroll(Point{100, 150}, 120); }, 0.15},
        {"time passes while the indicator fades", [&] { advance(0.6); }, 0.1},
        {"the indicator gone", [&] { advance(3); }, 0.1},
        {"a row chosen", [&] { table->selectRow(5); }, 0.1},
        {"the switch flipped", [&] { user->tap(*signedSwitch); }, 0.03},
        {"the label's text grows past it",
         [&] { title->setText("Deliveries for the whole northern district this week"); }, 0.1},
        {"and shrinks", [&] { title->setText("Done"); }, 0.1},
        {"the button held", [&] { send->touchBegan(Point{10, 10}); }, 0.03},
        {"and let go", [&] { send->touchCancelled(); }, 0.03},
        {"a view hidden", [&] { notes->setHidden(true); }, 0.1},
        {"editing ends", [&] { Responder::current()->resignFirstResponder(); }, 0.1},
    };
    for (const Step& step : steps) {
        step.change();
        idle();
        EXPECT_LE(expectSameAsWhole(step.name), step.mostDrawn) << step.name;
    }
}

TEST_F(PartialRedrawTest, ADialogOverABlurAppearsIsTypedIntoAndGoes) {
    auto sheet = std::make_shared<Sheet>();
    // present with true animates. Eight steps of one sixth of the transition each run past its
    // end, so frames after the animation settles are checked too.
    ASSERT_TRUE(root->present(sheet, true));
    for (int i = 0; i < 8; ++i) {
        advance(ViewController::kTransitionDuration / 6);
        idle();
        expectSameAsWhole("appearing, step " + std::to_string(i));
    }
    user->tap(*sheet->field);
    idle();
    expectSameAsWhole("editing starts");
    // Typing over an unchanged backdrop reuses its blur and draws the field alone.
    for (const char* key : {"A", "n", "n", "a"}) {
        Keyboard::shared().type(key);
        idle();
        // The 0.03 bound holds only if the unchanged backdrop's blur is reused rather than drawn
        // again.
        EXPECT_LE(expectSameAsWhole(std::string("typed ") + key), 0.03);
    }
    // Something changing under the blur is blurred again.
    title->setText("Changed under the dialog");
    idle();
    expectSameAsWhole("the backdrop changed");
    // The field gives up first responder before the dismissal, so editing ends while the sheet is
    // still shown.
    sheet->field->resignFirstResponder();
    sheet->dismiss(true);
    for (int i = 0; i < 8; ++i) {
        advance(ViewController::kTransitionDuration / 6);
        idle();
        expectSameAsWhole("going, step " + std::to_string(i));
    }
}

TEST_F(PartialRedrawTest, LayersChangedInPlaceAndMovedViewsAreDrawnWhereTheyWereAndAre) {
    send->layer().shadowOpacity = 0.5;
    send->layer().shadowRadius = 10;
    send->setBackgroundColor(Color::white());
    idle();
    expectSameAsWhole("a shadow added through the layer");
    send->setFrame(Rect(500, 500, 120, 34));
    idle();
    // A moved view must be redrawn both where it was and where it is, yet still stay under 0.05 of
    // the screen.
    EXPECT_LE(expectSameAsWhole("moved"), 0.05);
    auto badge = std::make_shared<Label>(Rect(0, 0, 40, 20));
    badge->setText("new");
    send->addSubview(badge);
    idle();
    expectSameAsWhole("a subview added");
    badge->removeFromSuperview();
    idle();
    expectSameAsWhole("and removed");
    window->setFrame(Rect(0, 0, 390, 844));
    idle();
    // Changing the window's size must redraw the whole canvas: the share is exactly 1.0.
    EXPECT_EQ(expectSameAsWhole("the screen's size changed"), 1.0);
}

}  // namespace
}  // namespace ui::testing
