// Whole dialogs from the call to the answer: a session runs Brelka_InputDialog's bridge on a
// second thread while this thread is the main thread and pumps the main loop on the virtual
// clock; the user works the real controller through real taps and typing.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "StoreTestSupport.h"
#include "components/CustomCheckbox.h"
#include "components/CustomList.h"
#include "components/CustomMenu.h"
#include "components/CustomMenuHelper.h"
#include "components/CustomRadioButton.h"
#include "components/CustomTextArea.h"
#include "components/CustomTextField.h"
#include "dialog/Constants.h"
#include "dialog/GetSizeHelper.h"
#include "dialog/InputDialog.h"
#include "dialog/PatternMatcher.h"
#include "TestEngine.h"
#include "host/CalculationBridge.h"
#include "host/Diagnostics.h"
#include "host/PluginBridge.h"
#include "parser/InputDialogParamParser.h"
#include "dialog/InputDialogSession.h"
#include "parser/SupportedValidations.h"
#include "store/Config.h"
#include "store/Plugin.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/EventSynthesizer.h"
#include "ui/Keyboard.h"
#include "ui/NotificationCenter.h"
#include "ui/Responder.h"
#include "ui/RunLoop.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace brelka {
namespace {

using testing::StoreTest;

// The parameter dictionary of a call with these arguments.
Dictionary call(std::vector<Value> arguments) {
    // Each argument becomes the parameter named by its position, so call({"Hi", "OK"}) gives
    // param_0 = "Hi" and param_1 = "OK". The vector is taken by value so its elements can be moved
    // into the dictionary.
    Dictionary parameters;
    for (std::size_t i = 0; i < arguments.size(); ++i)
        parameters.emplace("param_" + std::to_string(i), std::move(arguments[i]));
    return parameters;
}

std::string stored(std::string_view key) {
    const std::optional<Value> value = Plugin::value(key);
    return value ? valueAsText(*value) : "<none>";
}

// Stores the text as a text Value, the form in which the dialog settings under CFG are set in
// these tests.
void setText(std::string_view key, std::string text) { Plugin::setValue(key, Value(std::move(text))); }

// Each test owns a screen-sized key window with a root controller to present on, a synthesizer
// that sends taps and typing into that window, and a worker thread that runs one session at a
// time. The worker writes `result` and then sets `finished`. The main thread reads `result` only
// after joining the worker, so the two threads never touch it at once.
class DialogSessionTest : public StoreTest {
public:
    // The loop is cleared and switched to the virtual clock before anything can schedule work.
    // From then on, timers such as the dialog's time-out fire only when a test calls advance().
    // The radio-button group is static, so it is emptied here as well, or buttons from an earlier
    // test would join this test's group.
    void SetUp() override {
        StoreTest::SetUp();
        ui::RunLoop::main().clear();
        ui::RunLoop::main().useVirtualClock();
        InputDialog::_radio_buttons().clear();
        window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
        // Presenting needs a key window; NoWindowToPresentOnEndsTheSession clears it to reach the
        // -11 ending.
        window->makeKeyAndVisible();
        // Built last because it sends its events into the window made above.
        user = std::make_unique<ui::EventSynthesizer>(*window);
    }

    // Cleanup runs in this order: end the session, drop the focus, dismiss, drain the loop, and
    // only then reset the shared state the next test starts from.
    void TearDown() override {
        // A test may leave its dialog open: close it so the calling thread ends.
        if (worker.joinable()) {
            // Action with an empty dictionary closes a dialog that is still shown, which lets the
            // blocked session on the worker return. If the session already ended, nothing is
            // pressed.
            if (!finished && dialog().isShown()) dialog().Action(Dictionary{});
            // Waits at most five real seconds. If the session still has not returned, the join
            // that follows blocks.
            pumpUntil([&] { return finished.load(); }, 5);
            worker.join();
        }
        // A field left editing would keep the first responder, and with it the keyboard, into the
        // next test.
        if (auto* r = ui::Responder::current()) r->resignFirstResponder();
        if (root->presentedViewController()) root->dismiss(false);
        // Lets the dismissal and anything it queued run before clear() throws away whatever work
        // is left.
        ui::RunLoop::main().runUntilIdle();
        ui::RunLoop::main().clear();
        InputDialog::_radio_buttons().clear();
        ui::Application::shared().setKeyWindow(nullptr);
        StoreTest::TearDown();
    }

    // The controller is held by the parser, not by this fixture, so it stays readable after a
    // session ends. Tests read the last dialog's state after answer() through it.
    static InputDialog& dialog() { return *InputDialogParamParser::_custom_view_controller(); }

    // Starts Brelka_InputDialog's session on a calculation thread.
    void open(Dictionary parameters) {
        // Reset before the thread starts, so answer() cannot see the `true` left by the previous
        // session.
        finished = false;
        // The parameters are moved into the lambda. `result` is written before `finished` becomes
        // true, so once `finished` is seen the answer is complete.
        worker = std::thread([this, parameters = std::move(parameters)] {
            result = PluginBridge::openInputDialog(parameters);
            finished = true;
        });
    }

    // Pumps the main loop (without moving the virtual clock) until `done` holds.
    static bool pumpUntil(const std::function<bool()>& done, double realSeconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (true) {
            ui::RunLoop::main().runUntilIdle();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            ui::RunLoop::main().waitForWork(0.002);
        }
    }

    // The same as Brelka_InputDialog runs it, with calculations evaluated in `env`.
    void openServing(Dictionary parameters, const fmx::ExprEnv& env) {
        finished = false;
        // `env` is captured by reference, so the caller must keep it alive until the session has
        // returned, as CalculationRuleDecidesWithTheCallsEnvironment does by calling answer()
        // within its scope.
        worker = std::thread([this, &env, parameters = std::move(parameters)] {
            result = PluginBridge::openInputDialog(parameters, env);
            finished = true;
        });
    }

    // Opens a dialog and waits until the user can work with it.
    void show(Dictionary parameters) {
        // An ASSERT failure inside this void helper returns from show() only. The calling test
        // goes on, and its next check on the dialog fails in turn.
        open(std::move(parameters));
        ASSERT_TRUE(pumpUntil([] { return dialog().isShown(); })) << "the dialog never appeared";
    }

    // Waits for the session to return and answers its result.
    std::string answer() {
        // A bound for a session that hangs, not a speed check: a ten-megabyte prompt takes
        // over five seconds under the thread sanitizer.
        if (!pumpUntil([&] { return finished.load(); }, 60)) {
            ADD_FAILURE() << "the session never returned";
            return "<no answer>";  // TearDown closes the dialog and joins
        }
        // By now the session has returned, so this join does not block. joinable() guards against
        // a second call after the worker was already joined.
        if (worker.joinable()) worker.join();
        return result;
    }

    // Moves the virtual clock, firing every timer that falls due, such as the dialog's time-out or
    // the end of an animation.
    static void advance(double seconds) { ui::RunLoop::main().advance(seconds); }

    // Sections are indexed as the dialog stores them, with the message at 0 and the inputs after
    // it in call order. at() throws on an index past the end. The cast gives null when the section
    // is of another type.
    template <class T>
    static T* section(std::size_t index) {
        return dynamic_cast<T*>(dialog()._view_components().at(index).get());
    }

    // Returns the first button with that title. It throws rather than returning null, so a
    // misspelt title fails the test instead of crashing it.
    static ui::Button& button(const std::string& title) {
        for (const auto& b : dialog()._buttons())
            if (b->title() == title) return *b;
        throw std::runtime_error("no button " + title);
    }

    // A point on the backdrop, outside the panel.
    void tapOutside() {
        // Halving the panel's origin lands between the screen edge and the panel. For a panel at
        // (200, 300) the tap goes to (100, 150). This needs a panel that does not start at x = 0
        // and y = 0.
        const ui::Rect panel = dialog()._view()->frame();
        user->tap(ui::Point{panel.x() / 2, panel.y() / 2});
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::unique_ptr<ui::EventSynthesizer> user;
    std::thread worker;
    std::atomic<bool> finished{false};
    std::string result;
};

// --- session results

TEST_F(DialogSessionTest, InvalidDescriptionAnswersParamErrWithoutShowingAnything) {
    // A number where the first argument should be text ends the session with -50 and paramErr
    // before any view is built.
    open(call({Value(5.0)}));
    EXPECT_EQ(answer(), "-50");
    EXPECT_EQ(stored(CFG::last_error), "-50");
    EXPECT_EQ(stored(CFG::last_error_message), "paramErr");
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(DialogSessionTest, PromptOnlyClosesItselfAfterFiveSecondsWithTheCancelEnding) {
    // With no time-out setting, a prompt with no buttons closes after five seconds. The checks at
    // 4.9 s and 5.1 s straddle that close.
    show(call({Value(std::string("Working"))}));
    advance(4.9);
    EXPECT_TRUE(dialog().isShown());
    advance(0.2);
    // The session answers "0" while dialog_button is also "0", the ending written for a close
    // without a press.
    EXPECT_EQ(answer(), "0");
    EXPECT_EQ(stored(CFG::dialog_button), "0");
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(DialogSessionTest, DialogTooLargeForTheScreenEndsAtOnceWithMinus5611) {
    // The session refuses a panel that needs more width than this setting allows.
    setText(CFG::dialog_width, "100");  // narrower than the message needs
    open(call({Value(std::string("A message that needs more than a hundred points")), Value(std::string(""))}));
    EXPECT_EQ(answer(), "-5611");
    EXPECT_EQ(stored(CFG::last_error), "-5611");
    EXPECT_EQ(stored(CFG::last_error_message), kWindowTooLargeMessage);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // Even a session that ends before showing anything clears the per-dialog settings.
    EXPECT_EQ(stored(CFG::dialog_width), "<none>") << "the per-dialog settings return to their defaults";
}

TEST_F(DialogSessionTest, CallOnTheMainThreadIsRefusedInsteadOfDeadlocking) {
    // Called on the main thread the session could never be shown, since that thread is the one
    // that would have to show it. It returns -10 at once, and an idle loop shows that nothing was
    // queued.
    EXPECT_EQ(PluginBridge::openInputDialog(call({Value(std::string("Hi"))})), "-10");
    EXPECT_EQ(stored(CFG::last_error), "-10");
    EXPECT_EQ(stored(CFG::last_error_message), kCalledOnMainThreadMessage);
    EXPECT_TRUE(ui::RunLoop::main().isIdle()) << "nothing was scheduled";
}

TEST_F(DialogSessionTest, NoWindowToPresentOnEndsTheSession) {
    // Undoes the key window that SetUp made, so there is nothing to present on.
    ui::Application::shared().setKeyWindow(nullptr);
    open(call({Value(std::string("Hi")), Value(std::string("OK"))}));
    EXPECT_EQ(answer(), "-11");
    EXPECT_EQ(stored(CFG::last_error_message), kNoWindowMessage);
}

TEST_F(DialogSessionTest, OverlappingCallIsRefusedAndLeavesTheOpenDialogAlone) {
    show(call({Value(std::string("First")), Value(std::string("OK")), Value(std::string("text\rName")),
               Value(std::string("kept"))}));
    std::string second;
    // The second call runs on its own thread while the first dialog is shown, and it returns -12
    // without waiting for the first dialog.
    std::thread other([&] { second = PluginBridge::openInputDialog(call({Value(std::string("Second"))})); });
    other.join();
    EXPECT_EQ(second, "-12");
    EXPECT_EQ(stored(CFG::last_error_message), kDialogAlreadyOpenMessage);
    // Runs anything the refused call might have queued before checking that the first dialog, its
    // two sections and its text are untouched.
    ui::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(dialog().isShown());
    ASSERT_EQ(dialog()._view_components().size(), 2u);
    EXPECT_EQ(section<CustomTextField>(1)->_textfield->text(), "kept");

    ASSERT_TRUE(user->tap(button("OK")));
    EXPECT_EQ(answer(), "0");
    EXPECT_EQ(stored("value_1"), "kept");
}

// --- ways of closing and what they write

TEST_F(DialogSessionTest, EveryWayOfClosingWritesItsButton) {
    // `cancelButton`, when set, is written to CFG::cancel_button. `button` is the dialog_button
    // value the close should leave.
    struct Case {
        const char* name;
        std::optional<std::string> cancelButton;
        std::function<void(DialogSessionTest&)> close;
        std::string button;
    };
    const std::vector<Case> cases = {
        {"OK", std::nullopt, [](DialogSessionTest& t) { t.user->tap(button("OK")); }, "1"},
        {"Cancel skips validation", std::nullopt, [](DialogSessionTest& t) { t.user->tap(button("Cancel")); }, "2"},
        {"tap outside", std::nullopt, [](DialogSessionTest& t) { t.tapOutside(); }, "0"},
        {"tap outside, cancel-button set", "2", [](DialogSessionTest& t) { t.tapOutside(); }, "2"},
        {"time-out, cancel-button set", "7", [](DialogSessionTest&) { advance(3); }, "7"},
    };
    // The settings are written again on every pass because each session clears them when it ends.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cancelButton) setText(CFG::cancel_button, *c.cancelButton);
        // Only the time-out case moves the clock: three seconds then reach exactly the limit set
        // here.
        setText(CFG::dialog_timeout, "3");
        // A field whose pattern fails: only the default button is held back by it.
        show(call({Value(std::string("Close me")), Value(std::string("OK\rCancel")),
                   Value(std::string("text\rCode\rvalidation=regexp\r^[0-9]+$")), Value(std::string(""))}));
        // In the OK case the first press is refused because the empty code fails ^[0-9]+$. The
        // code is then set straight on the field, so the press made by c.close passes.
        if (std::string(c.name) == "OK") {
            ASSERT_TRUE(user->tap(button("OK")));
            ui::RunLoop::main().runUntilIdle();
            EXPECT_TRUE(dialog().isShown()) << "an empty code fails its pattern";
            section<CustomTextField>(1)->_textfield->setText("42");
        }
        c.close(*this);
        // Every ending answers "0". The way the dialog was closed is told only by dialog_button.
        EXPECT_EQ(answer(), "0");
        EXPECT_EQ(stored(CFG::dialog_button), c.button);
        // The per-dialog settings are back to their defaults; the snapshot keeps them.
        EXPECT_EQ(stored(CFG::cancel_button), "<none>");
        // The default button reads "1" once the settings are back to their defaults.
        EXPECT_EQ(stored(CFG::default_button), "1");
        // The last entry of the store's memory is the snapshot of the settings the dialog ran
        // with. It holds cancel_button only when the case set it, and dialog_timeout always.
        const std::vector<Dictionary> memory = Plugin::get_set_memory();
        ASSERT_FALSE(memory.empty());
        const Dictionary& snapshot = memory.back();
        EXPECT_EQ(snapshot.count(std::string(CFG::cancel_button)), c.cancelButton ? 1u : 0u);
        EXPECT_EQ(snapshot.count(std::string(CFG::dialog_timeout)), 1u);
    }
}

// Numbers and numeric text set the time-out. "abc" is ignored, which leaves the five-second close.
TEST_F(DialogSessionTest, TimeOutsReplaceTheFiveSecondCloseAndIgnoreTextThatIsNoNumber) {
    struct Case {
        Value timeout;
        double closesAfter;
    };
    for (const Case& c : {Case{Value(2.0), 2}, Case{Value(std::string("1.5")), 1.5}, Case{Value(0.0), 0},
                          Case{Value(std::string("abc")), 5}}) {
        SCOPED_TRACE(valueAsText(c.timeout));
        Plugin::setValue(CFG::dialog_timeout, c.timeout);
        // A zero time-out closes the dialog in the same turn of the loop that shows it, so show()
        // could never see it shown. open() and answer() are used instead.
        if (c.closesAfter == 0) {
            // Closes in the same turn of the main loop that shows it.
            open(call({Value(std::string("Waiting"))}));
            EXPECT_EQ(answer(), "0");
            continue;
        }
        show(call({Value(std::string("Waiting"))}));
        // Straddles the limit by 0.01 s each way: with 1.5 the dialog is still shown at 1.49 s and
        // closed at 1.51 s.
        advance(c.closesAfter - 0.01);
        EXPECT_TRUE(dialog().isShown());
        advance(0.02);
        EXPECT_EQ(answer(), "0");
    }
}

// The first press on a button while a field is editing only ends the editing. The second press
// closes the dialog.
TEST_F(DialogSessionTest, PressWhileEditingOnlyEndsTheEditing) {
    show(call({Value(std::string("Name?")), Value(std::string("OK\rCancel")), Value(std::string("text\rName")),
               Value(std::string(""))}));
    auto* field = section<CustomTextField>(1);
    ASSERT_TRUE(user->tap(*field->_textfield));
    ASSERT_TRUE(user->type("Ann"));
    ASSERT_TRUE(user->tap(button("Cancel")));
    EXPECT_TRUE(dialog().isShown());
    EXPECT_FALSE(field->_textfield->isEditing());
    ASSERT_TRUE(user->tap(button("Cancel")));
    EXPECT_EQ(answer(), "0");
    EXPECT_EQ(stored(CFG::dialog_button), "2");
    // The typed text is collected even though the dialog was closed with Cancel.
    EXPECT_EQ(stored("value_1"), "Ann");
}

TEST_F(DialogSessionTest, ADialogClosedWhileEditingLeavesNothingBehindForTheNext) {
    // A one-second time-out closes the dialog while its field is still editing.
    setText(CFG::dialog_timeout, "1");
    show(call({Value(std::string("First")), Value(std::string("OK")), Value(std::string("text\rA")),
               Value(std::string(""))}));
    ASSERT_TRUE(user->tap(*section<CustomTextField>(1)->_textfield));
    ASSERT_TRUE(user->type("half"));
    advance(1.1);
    EXPECT_EQ(answer(), "0");
    // Text typed before the time-out is still collected.
    EXPECT_EQ(stored("value_1"), "half");
    // After the close, the dialog keeps no active field and nothing holds the focus. A leftover
    // editor would make the next dialog's first press only end the editing.
    EXPECT_EQ(dialog()._currently_active_textfield(), nullptr);
    EXPECT_EQ(ui::Responder::current(), nullptr);

    // A later dialog reuses the same controller, so its first tap must press "No" straight away.
    show(call({Value(std::string("Second")), Value(std::string("Yes\rNo"))}));
    ASSERT_TRUE(user->tap(button("No")));
    EXPECT_EQ(answer(), "0") << "the first press closes the next dialog";
    EXPECT_EQ(stored(CFG::dialog_button), "2");
}

// --- results

TEST_F(DialogSessionTest, ResultsListEveryCountedItemAndWherePanelStood) {
    // Section 1 is a text field, 2 a caption, 3 a checkbox that starts off, and 4 a text area.
    show(call({Value(std::string("Profile")), Value(std::string("OK")), Value(std::string("text\rName")),
               Value(std::string("")), Value(std::string("caption\rNote")), Value(std::string("read me")),
               Value(std::string("checkbox\rAgree")), Value(false), Value(std::string("textArea\rBio")),
               Value(std::string("line one"))}));
    ASSERT_TRUE(user->tap(*section<CustomTextField>(1)->_textfield));
    ASSERT_TRUE(user->type("abc"));
    ASSERT_TRUE(user->pressReturn());  // a caption follows: the keyboard only goes down
    EXPECT_EQ(ui::Responder::current(), nullptr);
    // The tap turns the checkbox on, so value_3 becomes "1".
    ASSERT_TRUE(user->tap(*section<CustomCheckbox>(3)->_checkbox));
    // The panel frame is read before the press, because last_dialog_position must hold where the
    // panel stood when it was shown.
    const ui::Rect panel = dialog()._view()->frame();
    ASSERT_TRUE(user->tap(button("OK")));
    EXPECT_EQ(answer(), "0");
    EXPECT_EQ(stored("value_1"), "abc");
    // The caption counts as an item, but its value is empty.
    EXPECT_EQ(stored("value_2"), "");
    EXPECT_EQ(stored("value_3"), "1");
    EXPECT_EQ(stored("value_4"), "line one");
    // dialog_all_values and dialog_all_text join the items with a return in call order, with the
    // caption's empty value between "abc" and "1".
    EXPECT_EQ(stored(CFG::dialog_all_values), "abc\r\r1\rline one");
    EXPECT_EQ(stored(CFG::dialog_all_text), "abc\r\r1\rline one");
    EXPECT_EQ(stored(CFG::last_dialog_position), numberWithFraction(panel.x()) + "\r" + numberWithFraction(panel.y()));

    // A smaller dialog leaves the entries beyond its own count alone.
    show(call({Value(std::string("Again")), Value(std::string("OK")), Value(std::string("text\rName")),
               Value(std::string("zed"))}));
    ASSERT_TRUE(user->tap(button("OK")));
    EXPECT_EQ(answer(), "0");
    EXPECT_EQ(stored(CFG::dialog_all_values), "zed");
    EXPECT_EQ(stored("value_1"), "zed");
    // value_3 still holds the checkbox's "1" from the first dialog.
    EXPECT_EQ(stored("value_3"), "1");
}

TEST_F(DialogSessionTest, MenuAndListChosenByTheUser) {
    show(call({Value(std::string("Pick")), Value(std::string("OK")), Value(std::string("menu\rColor")),
               Value(std::string("Red\rGreen\rBlue")), Value(std::string("Red")), Value(std::string("list\rSize")),
               Value(std::string("S\rM\rL")), Value(std::string("S"))}));
    // The menu shows its rows after a tap on its button. advance(1) lets the opening finish before
    // _menu is read.
    auto* menu = section<CustomMenu>(1);
    ASSERT_TRUE(user->tap(*menu->_button));
    advance(1);
    ASSERT_NE(menu->_menu, nullptr);
    ui::TableView& rows = *menu->_menu->_table_view;
    // Cells exist only after layout, so without this call cellForRow would give null.
    rows.layoutIfNeeded();
    ASSERT_NE(rows.cellForRow(1), nullptr);
    // Row 1 is "Green". Values are counted from one, so the menu's value becomes "2" while its
    // text is "Green".
    ASSERT_TRUE(user->tap(*rows.cellForRow(1)));
    advance(1);

    auto* list = section<CustomList>(2);
    list->_list_view->layoutIfNeeded();
    ASSERT_NE(list->_list_view->cellForRow(2), nullptr);
    // Row 2 of the list is "L", stored as "3".
    ASSERT_TRUE(user->tap(*list->_list_view->cellForRow(2)));
    advance(1);

    ASSERT_TRUE(user->tap(button("OK")));
    EXPECT_EQ(answer(), "0");
    EXPECT_EQ(stored(CFG::dialog_all_values), "2\r3");
    EXPECT_EQ(stored(CFG::dialog_all_text), "Green\rL");
}

TEST_F(DialogSessionTest, RadioButtonsFormOneGroupWithTheLastDefaultSelected) {
    // A and C both ask to start selected. The three buttons form one group, so only the last
    // request holds: C is on and A is off.
    show(call({Value(std::string("One of")), Value(std::string("OK")), Value(std::string("radio\rA")), Value(true),
               Value(std::string("radio\rB")), Value(false), Value(std::string("radio\rC")), Value(true)}));
    EXPECT_EQ(section<CustomRadioButton>(3)->getValue(), "1");
    EXPECT_EQ(section<CustomRadioButton>(1)->getValue(), "0");
    // Tapping B selects it and clears C, which gives "0\r1\r0".
    ASSERT_TRUE(user->tap(*section<CustomRadioButton>(2)->_radio_button));
    advance(1);
    ASSERT_TRUE(user->tap(button("OK")));
    EXPECT_EQ(answer(), "0");
    EXPECT_EQ(stored(CFG::dialog_all_values), "0\r1\r0");
}

// --- return key, focus and keyboard

TEST_F(DialogSessionTest, ReturnKeyMovesOnAndPressesTheDefaultButtonFromTheLastField) {
    // Makes the second button, "Stop", the default.
    setText(CFG::default_button, "2");
    show(call({Value(std::string("Login")), Value(std::string("Go\rStop")), Value(std::string("text\rUser")),
               Value(std::string("")), Value(std::string("password\rPass")), Value(std::string(""))}));
    auto* userField = section<CustomTextField>(1);
    auto* passField = section<CustomTextField>(2);
    ASSERT_TRUE(user->tap(*userField->_textfield));
    // A field with another text input after it gets a "next" return key. The last field gets
    // "done", and Return there presses the default button.
    EXPECT_EQ(userField->_textfield->returnKeyType(), ui::ReturnKeyType::next);
    ASSERT_TRUE(user->type("ann"));
    ASSERT_TRUE(user->pressReturn());
    // Return moved the editing to the password field.
    EXPECT_TRUE(passField->_textfield->isEditing());
    EXPECT_EQ(passField->_textfield->returnKeyType(), ui::ReturnKeyType::done);
    ASSERT_TRUE(user->type("pw"));
    ASSERT_TRUE(user->pressReturn());
    EXPECT_EQ(answer(), "0");
    EXPECT_EQ(stored(CFG::dialog_button), "2") << "the made-up button is the default one";
    EXPECT_EQ(stored(CFG::dialog_all_values), "ann\rpw");
}

TEST_F(DialogSessionTest, ReturnKeyBeforeANonTextSectionOnlyHidesTheKeyboard) {
    // The checkbox after the field is not a text input, so Return has no field to move to.
    show(call({Value(std::string("Q")), Value(std::string("OK")), Value(std::string("text\rName")),
               Value(std::string("")), Value(std::string("checkbox\rSure")), Value(true)}));
    auto* field = section<CustomTextField>(1);
    ASSERT_TRUE(user->tap(*field->_textfield));
    ASSERT_TRUE(user->pressReturn());
    // Return only resigned the field. The dialog stays open and no button was pressed.
    EXPECT_EQ(ui::Responder::current(), nullptr);
    EXPECT_TRUE(dialog().isShown());
    ASSERT_TRUE(user->tap(button("OK")));
    EXPECT_EQ(answer(), "0");
    // The first tap after the keyboard went down reached OK, so it was not taken as a tap that
    // only ends editing.
    EXPECT_EQ(stored(CFG::dialog_button), "1") << "the press after the return key was not swallowed";
}

TEST_F(DialogSessionTest, LeavingATextAreaMovesOnButATappedInputKeepsTheFocus) {
    show(call({Value(std::string("Notes")), Value(std::string("OK")), Value(std::string("textArea\rBio")),
               Value(std::string("")), Value(std::string("text\rA")), Value(std::string("")),
               Value(std::string("text\rB")), Value(std::string(""))}));
    // Section 1 is a text area, and sections 2 and 3 are text fields.
    auto* area = section<CustomTextArea>(1);
    auto* a = section<CustomTextField>(2);
    auto* b = section<CustomTextField>(3);

    // A tap on the panel ends the text area's editing, and the focus moves to the next input.
    ASSERT_TRUE(user->tap(*area->_text_area));
    // Return in a text area inserts a line break and keeps the editing there.
    ASSERT_TRUE(user->pressReturn());  // a line break, not a move
    EXPECT_TRUE(area->_text_area->isEditing());
    // The point is two points into the panel at the text area's top, converted from panel
    // coordinates to window coordinates with a null target view.
    user->tap(dialog()._view()->convert(ui::Point{2, area->frame().y() + 2}, nullptr));
    EXPECT_TRUE(a->_textfield->isEditing());
    EXPECT_EQ(dialog()._currently_active_textfield(), a->_textfield);

    // Tapping another field goes there; leaving the last field that way presses no button.
    ASSERT_TRUE(user->tap(*b->_textfield));
    EXPECT_TRUE(b->_textfield->isEditing());
    ASSERT_TRUE(user->tap(*a->_textfield));
    EXPECT_TRUE(dialog().isShown());
    EXPECT_TRUE(a->_textfield->isEditing());
    EXPECT_EQ(dialog()._currently_active_textfield(), a->_textfield);
}

TEST_F(DialogSessionTest, TheLastInputAskingForFocusGetsIt) {
    // Inputs A and C both ask for the focus, and the last one, C, gets it.
    show(call({Value(std::string("F")), Value(std::string("OK")), Value(std::string("text\rA\rfocus=1")),
               Value(std::string("")), Value(std::string("text\rB")), Value(std::string("")),
               Value(std::string("text\rC\rfocus=1")), Value(std::string(""))}));
    // Focus is given shortly after the dialog shows, so a moment of virtual time must pass first.
    advance(0.2);
    EXPECT_TRUE(section<CustomTextField>(3)->_textfield->isEditing());
    EXPECT_EQ(dialog()._currently_active_textfield(), section<CustomTextField>(3)->_textfield);
}

TEST_F(DialogSessionTest, PanelRisesSoTheEditedSectionEndsFivePointsAboveTheKeyboard) {
    std::vector<Value> arguments = {Value(std::string("Tall")), Value(std::string("OK"))};
    // Twelve separators push the text field to section 13, the message being section 0, low enough
    // for the keyboard to cover it.
    for (int i = 0; i < 12; ++i) arguments.push_back(Value(std::string("separator")));
    arguments.push_back(Value(std::string("text\rBottom")));
    arguments.push_back(Value(std::string("")));
    show(call(arguments));
    InputDialog& d = dialog();
    const double restingY = d._view()->frame().y();
    auto* field = section<CustomTextField>(13);
    ASSERT_TRUE(user->tap(*field->_textfield));
    const double keyboardTop = ui::Keyboard::shared().shownFrame().y();
    // The field's bottom in screen coordinates is the panel's top plus the field's offset and
    // height. The panel rises until that bottom sits five points above the keyboard's top.
    const double bottom = d._view()->frame().y() + field->frame().y() + field->frame().height();
    EXPECT_NEAR(bottom, keyboardTop - 5, 1e-9);
    EXPECT_LT(d._view()->frame().y(), restingY);

    // A tap on the panel ends the editing; the panel goes back.
    user->tap(d._view()->convert(ui::Point{2, field->frame().y() + 2}, nullptr));
    EXPECT_EQ(ui::Responder::current(), nullptr);
    EXPECT_DOUBLE_EQ(d._view()->frame().y(), restingY);
    EXPECT_TRUE(d.isShown());
}

// --- the window

TEST_F(DialogSessionTest, ButtonsShareThePanelWidthRightToLeftWithTheDefaultInBold) {
    // Panel width 301 with the top edge at 120. "default" keeps the horizontal centring.
    setText(CFG::dialog_width, "301");
    setText(CFG::dialog_position, "default\r120");
    show(call({Value(std::string("Three")), Value(std::string("A\rB\rC"))}));
    const ui::Rect panel = dialog()._view()->frame();
    EXPECT_DOUBLE_EQ(panel.width(), 301);
    EXPECT_DOUBLE_EQ(panel.y(), 120);
    // Centred horizontally: half the screen width less 150.5.
    EXPECT_DOUBLE_EQ(panel.x(), ui::Screen::main().bounds().width() / 2 - 301.0 / 2);
    // The buttons are laid out from right to left: the first title, A, is rightmost at x 200 and C
    // is at 0. Each is 100 wide along the panel's bottom bar.
    const std::vector<std::pair<std::string, double>> expected = {{"C", 0}, {"B", 100}, {"A", 200}};
    for (const auto& [title, x] : expected) {
        SCOPED_TRACE(title);
        const ui::Button& b = button(title);
        EXPECT_DOUBLE_EQ(b.frame().x(), x);
        EXPECT_DOUBLE_EQ(b.frame().width(), 100);
        EXPECT_DOUBLE_EQ(b.frame().y(), panel.height() - __button_default_height);
        // Only A, the default button 1, uses the bold font.
        EXPECT_EQ(b.titleFont().name, title == "A" ? "Helvetica Bold" : ui::Button::defaultTitleFont().name);
    }
    ASSERT_TRUE(user->tap(button("B")));
    EXPECT_EQ(answer(), "0");
    EXPECT_EQ(stored(CFG::dialog_button), "2");
}

TEST_F(DialogSessionTest, PanelSizeAndPlaceFollowTheWidthAndPositionSettings) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string_view, std::string>> settings;
        // An empty optional leaves that measure unchecked, or expects it centred. The vertical
        // centre sits one button height above the true middle.
        std::optional<double> width;  // nothing: as the content needs
        std::optional<double> y;      // nothing: centred
        std::optional<double> x;      // nothing: centred
    };
    const std::vector<Case> cases = {
        {"plain", {}, std::nullopt, std::nullopt, std::nullopt},
        {"least width", {{CFG::dialog_min_width, "400"}}, 400, std::nullopt, std::nullopt},
        {"one-line position is ignored", {{CFG::dialog_position, "10"}}, std::nullopt, std::nullopt, std::nullopt},
        {"default x, top at 120", {{CFG::dialog_position, "default\r120"}}, std::nullopt, 120, std::nullopt},
        {"exactly the screen's width", {{CFG::dialog_width, "1024"}, {CFG::dialog_position, "0\r10"}}, 1024, 10, 0},
    };
    const ui::Rect screen = ui::Screen::main().bounds();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [key, text] : c.settings) setText(key, text);
        show(call({Value(std::string("Is this right?")), Value(std::string("OK\rCancel"))}));
        InputDialog& d = dialog();
        const ui::Rect panel = d._view()->frame();
        // One section, the message, plus the two margins and the button bar give the panel's whole
        // height.
        const double messageHeight = d._view_components().at(0)->frame().height();
        // Margins, the message, the button bar; one section adds no spacing.
        EXPECT_DOUBLE_EQ(panel.height(), 2 * __top_bottom_margin + messageHeight + __button_default_height);
        if (c.width) {
            EXPECT_DOUBLE_EQ(panel.width(), *c.width);
        }
        EXPECT_DOUBLE_EQ(panel.x(), c.x.value_or(screen.width() / 2 - panel.width() / 2));
        EXPECT_DOUBLE_EQ(panel.y(), c.y.value_or(screen.height() / 2 - panel.height() / 2 - __button_default_height));
        ASSERT_TRUE(user->tap(button("OK")));
        EXPECT_EQ(answer(), "0");
        // Clears this case's settings, including any that the session does not clear itself, so
        // the next case starts plain.
        for (const auto& [key, text] : c.settings) Plugin::setValue(key, std::nullopt);
    }

    // One point wider than the screen does not fit.
    setText(CFG::dialog_width, "1025");
    setText(CFG::dialog_position, "0\r10");
    open(call({Value(std::string("Is this right?")), Value(std::string("OK\rCancel"))}));
    EXPECT_EQ(answer(), "-5611");
}

// Eight image bombs in one dialog, and one as the icon: refused from the headers' sizes, with
// none of the pixels ever decoded, and nothing decoded kept in the store's history.
TEST_F(DialogSessionTest, ImageBombsAreRefusedFromTheirHeadersWithoutTheirPixels) {
    // Only the header sizes are used. A decode limited to the screen's size still gives an image
    // object, and its pixels are never loaded.
    const auto bytes = testing::bombPngBytes(11585);
    const ImageRef bomb = ui::Image::decode(bytes.data(), bytes.size(), ui::Screen::main().bounds().size);
    ASSERT_TRUE(bomb);
    std::vector<Value> args = {Value(std::string("Pictures")), Value(std::string("OK"))};
    for (int i = 0; i < 8; ++i) {
        args.push_back(Value(std::string("image\rPicture ") + std::to_string(i + 1)));
        args.push_back(Value(bomb));
    }
    std::vector<std::string> reasons;
    // Diagnostic reasons are gathered into `reasons` until the capture is switched off. One
    // refused dialog gives one reason.
    Diagnostics::captureReasonsForTesting(&reasons);
    open(call(std::move(args)));
    EXPECT_EQ(answer(), "-5611");
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_NE(reasons[0].find("the widest section is the image, 11"), std::string::npos) << reasons[0];

    // The same image used as the icon is refused in the same way.
    Plugin::setValue(CFG::dialog_icon, Value(bomb));
    reasons.clear();
    open(call({Value(std::string("With an icon")), Value(std::string("OK"))}));
    EXPECT_EQ(answer(), "-5611");
    Diagnostics::captureReasonsForTesting(nullptr);
    EXPECT_EQ(reasons.size(), 1u);
    // After both sessions, the bomb's pixels were never held in memory.
    EXPECT_FALSE(bomb->hasPixelsInMemory());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // getrusage reports the peak resident size, which this bound reads in kilobytes, so the check
    // is 450 MB against the 537 MB that the pixels alone would need.
    EXPECT_LT(usage.ru_maxrss, 450L * 1024) << "kilobytes at the peak; the pixels alone would be 537 MB";
}

// On the phone, wrapped texts beside a title column.
class PhoneDialogSessionTest : public DialogSessionTest {
public:
    // Switches the screen to the phone profile after the base setup and resizes the window to the
    // new bounds, since the window was made for the previous screen.
    void SetUp() override {
        DialogSessionTest::SetUp();
        saved = ui::Screen::main().profile();
        ui::Screen::main().setProfile(ui::ScreenProfile::iphone());
        window->setFrame(ui::Screen::main().bounds());
    }
    void TearDown() override {
        // The base teardown runs first, so any open dialog is closed while the phone profile still
        // applies. Only then is the screen restored and the wrap reduction reset to 0, so the next
        // test starts without it.
        DialogSessionTest::TearDown();
        ui::Screen::main().setProfile(saved);
        GetSizeHelper::setWrapReduction(0);
    }
    ui::ScreenProfile saved;
};

TEST_F(PhoneDialogSessionTest, WrappedTextsWrapNarrowerWhereATitleColumnWouldPushThePanelOff) {
    const std::string prompt = "Please enter the customer number printed on the top right of the invoice.";
    const std::string words = [] {
        std::string text;
        for (int i = 0; i < 10000; ++i) text += "word ";
        return text;
    }();
    struct Case {
        const char* name;
        std::vector<Value> args;
        // "0" means the dialog must be shown and fit. Any other value is the answer the session
        // must give instead.
        const char* outcome;  // "0" when it fits, else the answer
    };
    const std::vector<Case> cases = {
        {"message beside a titled field",
         {Value(prompt), Value(std::string("OK\rCancel")), Value(std::string("text\rCustomer no.")), Value(std::string())},
         "0"},
        {"caption whose description wraps, with a wide title",
         {Value(std::string("Check")), Value(std::string("OK")),
          Value(std::string("caption\rDelivery address")), Value(prompt + " " + prompt)},
         "0"},
        {"a title column wider than the screen cannot fit",
         {Value(prompt), Value(std::string("OK")), Value(std::string("text\r") + std::string(80, 'W')), Value(std::string())},
         "-5611"},
        {"a menu entry far wider than the screen is cut, not refused",
         {Value(std::string("Pick")), Value(std::string("OK")), Value(std::string("menu\rSize")),
          Value(std::string(2000, 'W') + "\rS"), Value(std::string("S"))},
         "0"},
        {"a ten-megabyte prompt",
         {Value(std::string(10 * 1024 * 1024, 'a')), Value(std::string("OK"))},
         "-5611"},
        {"ten thousand words beside a titled field are too tall at any width",
         {Value(words), Value(std::string("OK")), Value(std::string("text\rName")), Value(std::string())},
         "-5611"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> reasons;
        Diagnostics::captureReasonsForTesting(&reasons);
        open(call(c.args));
        // A dialog that fits must lie inside the screen's width, with every section inside the
        // panel's width, and it must log no reason.
        if (std::string(c.outcome) == "0") {
            ASSERT_TRUE(pumpUntil([] { return dialog().isShown(); }));
            const ui::Rect panel = dialog()._view()->frame();
            EXPECT_GE(panel.x(), 0);
            EXPECT_LE(panel.x() + panel.width(), ui::Screen::main().bounds().width());
            for (const auto& section : dialog()._view_components())
                EXPECT_LE(section->frame().x() + section->frame().width(), panel.width()) << section->inspect().className;
            ASSERT_TRUE(user->tap(button("OK")));
            EXPECT_EQ(answer(), "0");
            EXPECT_TRUE(reasons.empty()) << reasons.front();
        } else {
            // A refused dialog logs exactly one reason, which names the phone screen's size.
            EXPECT_EQ(answer(), c.outcome);
            ASSERT_EQ(reasons.size(), 1u);
            EXPECT_NE(reasons[0].find("does not fit on the screen (390 \xC3\x97 844)"), std::string::npos) << reasons[0];
        }
        Diagnostics::captureReasonsForTesting(nullptr);
    }
}

TEST_F(DialogSessionTest, ReduceTransparencyShowsBlackInsteadOfTheBlur) {
    // Asks for the blur, but with Reduce Transparency on the backdrop is plain black and the blur
    // view is never added.
    setText(CFG::dialog_blur, "yes");
    ui::Screen::main().setReduceTransparency(true);
    show(call({Value(std::string("Dim")), Value(std::string("OK"))}));
    EXPECT_EQ(dialog().view().backgroundColor(), ui::Color::black());
    EXPECT_EQ(InputDialog::_blur_effect_view()->superview(), nullptr);
    // Reset before the close, so the setting does not carry into later tests.
    ui::Screen::main().setReduceTransparency(false);
    ASSERT_TRUE(user->tap(button("OK")));
    EXPECT_EQ(answer(), "0");
}

// --- validation

TEST_F(DialogSessionTest, PatternsHoldTheDefaultButtonBackAndABrokenOneEndsWith2400) {
    struct Case {
        const char* pattern;
        const char* text;
        // "closed" means the press passed, "open" means the pattern held the dialog open, and
        // "2400" means the session ended with that error.
        const char* outcome;  // "closed", "open" or "2400"
    };
    const std::vector<Case> cases = {
        {"[0-9]+", "abc1", "closed"},
        {"^[0-9]+$", "12a", "open"},
        {"(x)*", "", "closed"},
        {"[0-9", "1", "2400"},
        // Exponential backtracking: without a work limit this one check takes minutes.
        {"(a+)+$", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!", "2400"},
    };
    std::vector<std::string> reasons;
    Diagnostics::captureReasonsForTesting(&reasons);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Cleared on each pass, so after the loop `reasons` holds only the last case's reason.
        reasons.clear();
        show(call({Value(std::string("V")), Value(std::string("OK\rCancel")),
                   Value(std::string("text\rCode\rvalidation=regexp\r") + c.pattern), Value(std::string(c.text))}));
        ASSERT_TRUE(user->tap(button("OK")));
        ui::RunLoop::main().runUntilIdle();
        // A refused press leaves the dialog open, and Cancel, which skips validation, closes it.
        if (std::string(c.outcome) == "open") {
            EXPECT_TRUE(dialog().isShown());
            ASSERT_TRUE(user->tap(button("Cancel")));
            EXPECT_EQ(answer(), "0");
        } else if (std::string(c.outcome) == "closed") {
            EXPECT_EQ(answer(), "0");
            EXPECT_EQ(stored(CFG::dialog_button), "1");
        } else {
            EXPECT_EQ(answer(), "2400");
            EXPECT_EQ(stored(CFG::last_error), "2400");
            EXPECT_EQ(stored(CFG::last_error_message), kUnknownErrorMessage);
            // Even after a 2400 ending the field values are stored.
            EXPECT_EQ(stored("value_1"), c.text) << "the values are still collected";
        }
        // Each ending other than a pass logs exactly one reason, naming the field by its title and
        // its input number.
        if (std::string(c.outcome) != "closed") {
            ASSERT_EQ(reasons.size(), 1u);
            EXPECT_NE(reasons[0].find("the text field \"Code\" (input #1)"), std::string::npos) << reasons[0];
        }
    }
    Diagnostics::captureReasonsForTesting(nullptr);
    // The last case is the backtracking one, and its reason tells that the check ran out of time.
    EXPECT_NE(reasons.back().find("took too long"), std::string::npos) << reasons.back();
}

// A whole press is bounded: the patterns of every field draw from one budget, so a dialog of
// many hostile fields ends as quickly as one with a single such field. Password texts never
// reach a diagnostic line.
TEST_F(DialogSessionTest, HostilePatternsOnLongTextsEndThePressWith2400AndNoPasswordIsLogged) {
    std::vector<Value> args = {Value(std::string("V")), Value(std::string("OK"))};
    for (int i = 0; i < 8; ++i) {
        // Eight password fields with the same runaway pattern. Every check of one press draws on
        // one shared budget.
        args.push_back(Value(std::string("password\rPIN ") + std::to_string(i) + "\rvalidation=regexp\r(x+x+)+y"));
        args.push_back(Value(std::string()));
    }
    std::vector<std::string> reasons;
    Diagnostics::captureReasonsForTesting(&reasons);
    show(call(std::move(args)));
    // Typed texts, not initial ones: an initial text this long would widen the dialog off
    // the screen.
    for (int i = 1; i <= 8; ++i) section<CustomTextField>(i)->_textfield->setText(std::string(100000, 'x'));
    ASSERT_TRUE(user->tap(button("OK")));
    ui::RunLoop::main().runUntilIdle();
    Diagnostics::captureReasonsForTesting(nullptr);
    EXPECT_EQ(answer(), "2400");
    // The budget runs out on the first field, so only PIN 0 is named and the other seven fields
    // add no reasons.
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_NE(reasons[0].find("the password field \"PIN 0\" (input #1): its pattern \"(x+x+)+y\" took too long"),
              std::string::npos)
        << reasons[0];
    // The reason names the pattern but carries none of the typed x's.
    EXPECT_EQ(reasons[0].find("xxxx"), std::string::npos) << "no password text";

    // A failing password field names its pattern but not what was typed.
    reasons.clear();
    Diagnostics::captureReasonsForTesting(&reasons);
    show(call({Value(std::string("V")), Value(std::string("OK\rCancel")),
               Value(std::string("password\rPIN\rvalidation=regexp\r^[0-9]{4}$")), Value(std::string("secret"))}));
    ASSERT_TRUE(user->tap(button("OK")));
    ui::RunLoop::main().runUntilIdle();
    Diagnostics::captureReasonsForTesting(nullptr);
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0].find("secret"), std::string::npos) << reasons[0];
    EXPECT_NE(reasons[0].find("does not match its pattern"), std::string::npos) << reasons[0];
    // Cancel closes this second dialog here; otherwise TearDown would have to close it.
    ASSERT_TRUE(user->tap(button("Cancel")));
}

// --- what a host sees of the sections without the plug-in's headers

TEST_F(DialogSessionTest, SectionsDescribeThemselvesWithTheValuesAClosingWouldCollect) {
    show(call({Value(std::string("Order")), Value(std::string("OK")), Value(std::string("text\rName")),
               Value(std::string("")), Value(std::string("checkbox\rGift")), Value(true),
               Value(std::string("menu\rSize")), Value(std::string("S\rM")), Value(std::string("M"))}));
    // The typed text is not yet committed: the field is still editing when the sections are
    // inspected.
    ASSERT_TRUE(user->tap(*section<CustomTextField>(1)->_textfield));
    ASSERT_TRUE(user->type("Eve"));
    std::vector<std::string> seen;
    // Views with an empty inspection are skipped. Each remaining section becomes a line of its
    // class name, its role=text pairs, and then its value and display text when it has a value.
    for (const auto& view : dialog()._view()->subviews()) {
        const ui::Inspection about = view->inspect();
        if (about.empty()) continue;
        std::string line = about.className;
        for (const auto& [role, text] : about.texts) line += " " + role + "=" + text;
        if (about.value) line += " value=" + *about.value + " display=" + about.display.value_or("?");
        seen.push_back(line);
    }
    const std::vector<std::string> expected = {
        "CustomMessage message=Order",
        "CustomTextField title=Name placeholder= value=Eve display=Eve",
        "CustomCheckbox description=Gift value=1 display=1",
        "CustomMenu title=Size placeholder=M value=2 display=M",
    };
    EXPECT_EQ(seen, expected);
}

TEST(PatternTest, BuiltInPatternsMatchAnywhereUnlessAnchored) {
    using V = supported_validations;
    struct Case {
        V rule;
        const char* text;
        bool passes;
    };
    // Passing means at least one match, even an empty one, as the empty SSN text shows. The SIN
    // pattern has no end anchor, so trailing letters still pass.
    const std::vector<Case> cases = {
        {V::ssn, "", true},           {V::ssn, "123-45-6789", true},   {V::ssn, "666-12-3456", false},
        {V::ssn, "123-45-678", false}, {V::sin, "123-456-789abc", true}, {V::sin, "123456789", false},
        {V::credit_card, "4111 1111 1111 1111", true}, {V::credit_card, "4111-1111-1111-1111", true},
        {V::credit_card, "5212345678901234", true},   {V::credit_card, "6212345678901234", false},
        {V::credit_card, "4111111111111", false},      {V::czech_id, "800101/1234", true},
        {V::czech_id, "8001011234", true},             {V::czech_id, "800191/1234", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.rule)) + " " + c.text);
        // matches() returns whether the pattern compiled and the list of matches found.
        const auto [compiled, found] = InputDialog::matches(std::string(builtInPattern(c.rule)), c.text);
        EXPECT_TRUE(compiled);
        EXPECT_EQ(!found.empty(), c.passes);
    }
}

TEST(PatternTest, EveryCheckIsBoundedAndStopsAtTheFirstMatch) {
    using O = PatternMatcher::Outcome;
    const std::string tenMegabytes(10 * 1024 * 1024, 'b');
    struct Case {
        const char* pattern;
        std::string text;
        O outcome;
    };
    // Runaway patterns end as tooLong rather than running on. The first match ends the search, so
    // a ten-megabyte text containing "b" is matched quickly.
    const std::vector<Case> cases = {
        {"(a+)+$", std::string(40, 'a') + "!", O::tooLong},
        {"(x+x+)+y", std::string(100000, 'x'), O::tooLong},
        {"(a|b)*c", std::string(200000, 'a'), O::tooLong},  // the backtracking stack runs out
        {"^[0-9]+$", std::string(10000, '7'), O::matched},
        {"^[0-9]+$", std::string(9999, '7') + "x", O::noMatch},
        {"[0-9]", tenMegabytes, O::noMatch},
        {"b", tenMegabytes, O::matched},
        {"[0-9", "1", O::invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        PatternMatcher matcher;
        const PatternMatcher::Result result = matcher.firstMatch(c.pattern, c.text);
        EXPECT_EQ(result.outcome, c.outcome) << result.error;
        // firstMatch reports only the outcome: its `found` list stays empty even on a match.
        EXPECT_TRUE(result.found.empty()) << "the first match is enough";
    }
    // A spent budget stays spent: the next check of the same press runs out at once.
    PatternMatcher press;
    EXPECT_EQ(press.firstMatch("(a+)+$", std::string(40, 'a') + "!").outcome, O::tooLong);
    EXPECT_EQ(press.remaining(), 0);
    EXPECT_EQ(press.firstMatch("[0-9]+", "1").outcome, O::tooLong);
    // Ten million zero-length matches are work too.
    EXPECT_EQ(PatternMatcher().allMatches("x*", tenMegabytes).outcome, O::tooLong);
}

TEST(PatternTest, AllMatchesAreFoundIncludingEmptyOnes) {
    EXPECT_EQ(InputDialog::matches("[0-9]+", "a1b22c333").second, (std::vector<std::string>{"1", "22", "333"}));
    // Empty matches are counted at each position, including the end, so "ab" gives three.
    EXPECT_EQ(InputDialog::matches("x*", "ab").second, (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(InputDialog::matches("^.$", "\xF0\x9F\x98\x80").second.size(), 1u) << "one character, two UTF-16 units";
    // A pattern that does not compile gives false in `first`.
    EXPECT_FALSE(InputDialog::matches("(", "x").first);
}

// --- calculation validation

TEST(CalculationBridgeTest, FieldTextIsQuotedSoXIsExactlyThatText) {
    // The field text is put into x as a quoted string inside Let, followed by the rule, so the
    // rule sees exactly what was typed.
    EXPECT_EQ(CalculationBridge::expression("abcd", "Length ( x ) > 3"), "Let ( x = \"abcd\" ; Length ( x ) > 3\n)");
    // Each quote, each backslash and the two-byte character after them gets a backslash in front
    // inside the quotes.
    EXPECT_EQ(CalculationBridge::expression("say \"hi\" \\ \xC2\xB6", "x"),
              "Let ( x = \"say \\\"hi\\\" \\\\ \\\xC2\xB6\" ; x\n)");
}

// The answer "0" lets the press pass, an empty answer fails it silently, and any other text fails
// it and is shown to the user. Text is passed on as it is, even "0". The numbers 1 and -2 and true
// pass. 0.5, 0, false, a date and empty data fail silently.
TEST(CalculationBridgeTest, AnswersByTheResultsKind) {
    using namespace fmx::testing;
    struct Case {
        fmx::Data result;
        std::string answer;
    };
    fmx::Data date;
    date.SetAsDateTime(fmx::kDTDate, 738000, fmx::Text::fromUtf8("1/1/2022"));
    const std::vector<Case> cases = {
        {textValue("Name required"), "Name required"}, {textValue("0"), "0"}, {textValue(""), ""},
        {numberValue(1), "0"}, {numberValue(-2), "0"}, {numberValue(0.5), ""}, {numberValue(0), ""},
        {booleanValue(true), "0"}, {booleanValue(false), ""}, {date, ""}, {fmx::Data(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CalculationBridge::answer(c.result), c.answer) << c.answer;
}

TEST_F(DialogSessionTest, CalculationRuleDecidesWithTheCallsEnvironment) {
    // The test engine is installed for this scope. It records every expression and returns
    // whatever result was last set.
    fmx::testing::TestEngine engine;
    fmx::testing::ScopedEngine installed(engine);
    // The session borrows `env` and evaluates its rules with it. It must stay alive until answer()
    // returns below.
    const fmx::ExprEnv env;
    // No "default-button": a passed calculation counts as button 1.
    Plugin::setValue(CFG::default_button, std::nullopt);
    openServing(call({Value(std::string("Who?")), Value(std::string("OK\rCancel")),
                      Value(std::string("text\rName\rvalidation=filemaker\rIf ( IsEmpty ( x ) ; \"Name required\" ; 1 )")),
                      Value(std::string("Ann \"A\"")), Value(std::string("text\rCode\rvalidation=regexp\r^[0-9]+$")),
                      Value(std::string("fails"))}),
                 env);
    ASSERT_TRUE(pumpUntil([] { return dialog().isShown(); }));

    // A text answer shows it in an alert; the dialog stays open.
    engine.setEvaluationResult(fmx::testing::textValue("Name required"));
    // Each press sends the field's expression to this thread for evaluation. The answer comes back
    // on the loop, and advance(1) lets the alert finish appearing.
    ASSERT_TRUE(user->tap(button("OK")));
    advance(1);
    EXPECT_TRUE(dialog().isShown());
    auto* alert = dynamic_cast<ui::AlertController*>(dialog().presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Validation failed");
    EXPECT_EQ(alert->message(), "Name required");
    // The alert's first button dismisses it, and the dialog stays up without a presented
    // controller.
    ASSERT_TRUE(user->tap(*alert->buttonForAction(0)));
    advance(1);
    EXPECT_EQ(dialog().presentedViewController(), nullptr);

    // False keeps it open without a word.
    engine.setEvaluationResult(fmx::testing::numberValue(0));
    ASSERT_TRUE(user->tap(button("OK")));
    advance(1);
    EXPECT_TRUE(dialog().isShown());
    EXPECT_EQ(dialog().presentedViewController(), nullptr);

    // True closes it as the default button, although the second field fails its pattern.
    engine.setEvaluationResult(fmx::testing::booleanValue(true));
    // The calculation rule decides alone: the second field's failing pattern does not hold the
    // dialog back.
    ASSERT_TRUE(user->tap(button("OK")));
    EXPECT_EQ(answer(), "0");
    EXPECT_EQ(stored(CFG::dialog_button), "1");
    // One evaluation per press, three presses in all.
    ASSERT_EQ(engine.evaluatedExpressions().size(), 3u);
    EXPECT_EQ(engine.evaluatedExpressions().back(),
              "Let ( x = \"Ann \\\"A\\\"\" ; If ( IsEmpty ( x ) ; \"Name required\" ; 1 )\n)");

    // With the session over, nobody serves requests any more.
    EXPECT_EQ(ui::NotificationCenter::defaultCenter().observerCount(CalculationBridge::kRequest), 0u);
}

TEST_F(DialogSessionTest, AStrayCalculationAnswerDoesNotCloseTheDialog) {
    show(call({Value(std::string("Q")), Value(std::string("OK"))}));
    // An answer posted without any request is ignored, so the dialog stays shown and the OK press
    // afterwards still works.
    ui::NotificationCenter::defaultCenter().post(CalculationBridge::kAnswer, std::string("0"));
    ui::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(dialog().isShown());
    ASSERT_TRUE(user->tap(button("OK")));
    EXPECT_EQ(answer(), "0");
}

}  // namespace
}  // namespace brelka
