/*
 * Checks the support tab: the fifty-character typing limit of its boxes, that Save stores the
 * texts as typed and retitles the main window at once, that a longer stored text survives a Save,
 * and that the help menu's support message is built from the saved fields.
 */
#include "tests/ui/setup/setup_fixture.h"

namespace velmora::test {
namespace {

using SupportTabTest = SetupTest;

TEST_F(SupportTabTest, SaveStoresTheTextsAsTypedAndRenamesTheMainWindowAtOnce) {
    GeneralSetup.SupportContact = "Ann Smith";
    GeneralSetup.ClientName = "Plant A";
    // Password level 2 shows in the main window title as "(Level 1 & 2)".
    CurrentPasswordLevel = 2;
    Open();
    EXPECT_EQ(Text("txtSupportContact"), "Ann Smith");
    EXPECT_EQ(Text("txtUserName"), "Plant A");

    const char* boxes[] = {"txtSupportCompany",  "txtSupportContact",  "txtSupportAddress1",
                           "txtSupportAddress2", "txtSupportAddress3", "txtSupportAddress4",
                           "txtSupportPhone",    "txtSupportFax",      "txtSupportEmail",
                           "txtUserName"};
    for (const char* box : boxes) {
        Get<QLineEdit>(box)->clear();
        // Typing 51 characters checks that the box stops one character past its limit.
        QTest::keyClicks(Get<QLineEdit>(box), QString(51, QLatin1Char('w')));
        EXPECT_EQ(Text(box).size(), 50) << box; // a 51st character cannot be typed
    }
    // Spaces at both ends are kept through Save and Reload.
    Get<QLineEdit>("txtSupportCompany")->setText(" Gas Service Ltd ");
    Get<QLineEdit>("txtSupportAddress3")->setText("");
    Get<QLineEdit>("txtUserName")->setText("Plant B");
    Press(0, "Save");

    // Save leaves the setup window open.
    EXPECT_TRUE(setup->isVisible());
    EXPECT_EQ(frm->windowTitle(), "Velmoraii - Plant B (Level 1 & 2)");
    EXPECT_EQ(GeneralSetup.SupportCompany, " Gas Service Ltd ");
    EXPECT_EQ(GeneralSetup.SupportPhone, std::string(50, 'w'));
    Reload();
    EXPECT_EQ(GeneralSetup.SupportCompany, " Gas Service Ltd ");
    EXPECT_EQ(GeneralSetup.SupportAddress3, " "); // an empty text is stored as one blank
    EXPECT_EQ(GeneralSetup.ClientName, "Plant B");
    EXPECT_EQ(GeneralSetup.SupportEmail, std::string(50, 'w'));
}

TEST_F(SupportTabTest, ALongerStoredTextIsNotCutByASaveOfTheTab) {
    // Sixty characters, past the typing limit.
    const std::string longContact(60, 'c');
    GeneralSetup.SupportContact = longContact;
    CurrentPasswordLevel = 2;
    Open();
    // The stored text is shown whole, not cut to fifty characters.
    EXPECT_EQ(Text("txtSupportContact").toStdString(), longContact);
    Get<QLineEdit>("txtUserName")->setText("Plant C");
    Press(0, "Save");
    Reload();
    EXPECT_EQ(GeneralSetup.SupportContact, longContact);
    EXPECT_EQ(GeneralSetup.ClientName, "Plant C");
}

TEST_F(SupportTabTest, TheSupportMessageShowsWhatWasSaved) {
    Open();
    for (const auto& [box, text] :
         std::initializer_list<std::pair<const char*, const char*>>{{"txtSupportCompany", "Gas Service Ltd"},
                                                                    {"txtSupportContact", "Ann Smith"},
                                                                    {"txtSupportAddress1", "1 Main Road"},
                                                                    {"txtSupportAddress2", "Springfield"},
                                                                    {"txtSupportPhone", "555 0100"},
                                                                    {"txtSupportFax", "555 0101"},
                                                                    {"txtSupportEmail", "help@example.com"}})
        Get<QLineEdit>(box)->setText(QString::fromUtf8(text));
    Press(0, "Save");
    // The setup window is closed before the menu action runs.
    setup->close();

    // Scripts the OK answer for the message box the menu action shows.
    ui::QtUi::SetNextAnswer(MsgAnswer::OK);
    Action("mnuHelpObtainingtechnicalsupport")->trigger();
    ASSERT_EQ(ui::QtUi::Shown().size(), 1u);
    // The contact comes before the company, and the lines between the second address line and the
    // phone are empty.
    EXPECT_EQ(ui::QtUi::Shown()[0].text.toStdString(),
              "For Technical Support Please Contact:\n\nAnn Smith\n\nGas Service Ltd\n"
              "1 Main Road\nSpringfield\n\n\n\nPhone: 555 0100\nFax: 555 0101\nEmail: help@example.com");
}

} // namespace
} // namespace velmora::test
