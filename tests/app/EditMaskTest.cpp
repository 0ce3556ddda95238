#include "ui/EditMask.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace plr {
namespace {

const char* const kDate = "!99/99/00;1;_";
const char* const kAccount = "!9999;1;_";
const char* const kCheck = "!99999999;1;_";
const char* const kAmount = "!######.99;1;_";

TEST(EditMask, AnEmptyFieldHasBlanksForItsPositionsAndKeepsItsLiterals) {
    struct Case {
        const char* mask;
        const char* text;
        const char* editText;
    };
    for (const Case& c : std::vector<Case>{{kDate, "  /  /  ", "__/__/__"},
                                           {kAccount, "    ", "____"},
                                           {kCheck, "        ", "________"},
                                           {kAmount, "      .  ", "______.__"},
                                           {"!99;1;_", "  ", "__"},
                                           {"99/99/00;0;*", "      ", "**/**/**"}}) {
        const EditMask mask(c.mask);
        EXPECT_EQ(mask.text(), c.text) << c.mask;
        EXPECT_EQ(mask.editText(), c.editText) << c.mask;
    }
}

TEST(EditMask, TextGivenByTheProgramFillsEachGroupAsTheMaskAligns) {
    struct Case {
        const char* mask;
        const char* given;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {kDate, "3/1/26", " 3/ 1/26"},
             {kDate, "12/31/26", "12/31/26"},
             {kDate, " 3/ 1/26", " 3/ 1/26"},
             {kDate, "", "  /  /  "},
             // A four-digit year keeps its last two digits; the date reads the same.
             {kDate, "01/12/2026", "01/12/26"},
             {kAccount, "7", "   7"},
             {kAccount, "   7", "   7"},
             {kAccount, "1234", "1234"},
             {kCheck, "0", "       0"},
             {kAmount, "    12.50", "    12.50"},
             {kAmount, "-0.50", "    -0.50"},
             {kAmount, "12", "    12.  "},
             // Without '!' the blanks go behind.
             {"9999;1;_", "7", "7   "},
             // Literals left out of the text: the characters fill the positions in order.
             {"99/99/00;0;_", "123126", "123126"},
         }) {
        EditMask mask(c.mask);
        mask.setText(c.given);
        EXPECT_EQ(mask.text(), c.text) << c.mask << " given \"" << c.given << '"';
    }
}

TEST(EditMask, TheDateSeparatorOfTheLocaleStandsForTheSlash) {
    EditMask mask(kDate, '.');
    EXPECT_EQ(mask.text(), "  .  .  ");
    mask.setText("1.3.26");
    EXPECT_EQ(mask.text(), " 1. 3.26");
}

// Types each character of keys at the cursor; '<' is Backspace, '>' is Delete.
std::string Typed(const char* maskText, const std::string& keys, std::string start = "") {
    EditMask mask(maskText);
    mask.setText(start);
    for (char key : keys) {
        if (key == '<')
            mask.backspace();
        else if (key == '>')
            mask.deleteForward();
        else
            mask.type(key);
    }
    return mask.text();
}

TEST(EditMask, TypingOverwritesPositionsAndStepsOverLiterals) {
    struct Case {
        const char* mask;
        const char* keys;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {kDate, "123126", "12/31/26"},
             {kDate, "12/31/26", "12/31/26"},
             // The separator ends a group early; its digits move to the right.
             {kDate, "3/1/26", " 3/ 1/26"},
             {kDate, "12", "12/  /  "},
             // Letters are refused, the field stays as it was.
             {kDate, "a1b2", "12/  /  "},
             {kAccount, "7", "7   "},
             {kAccount, "12345", "1234"},
             {kAmount, "-12", "-12   .  "},
             {kAmount, "12.5", "    12.5 "},
             {kAmount, "+", "+     .  "},
             // A sign has no place in a digit position.
             {kAccount, "-", "    "},
             {kDate, "12<", "1 /  /  "},
             // Backspace over a literal empties the position before it.
             {kDate, "123<<", "1 /  /  "},
         }) {
        EXPECT_EQ(Typed(c.mask, c.keys), c.text) << c.mask << " typed \"" << c.keys << '"';
    }
}

TEST(EditMask, DeleteEmptiesThePositionAtTheCursorWithoutMovingIt) {
    EditMask mask(kDate);
    mask.setText("12/31/26");
    mask.setCursor(2); // on the first separator
    mask.deleteForward();
    EXPECT_EQ(mask.text(), "12/ 1/26");
    EXPECT_EQ(mask.cursor(), 2u);
    mask.type('0');
    EXPECT_EQ(mask.text(), "12/01/26");
}

TEST(EditMask, TypingOverASelectionEmptiesItFirst) {
    EditMask mask(kDate);
    mask.setText("12/31/26");
    mask.clear(0, 8);
    EXPECT_EQ(mask.text(), "  /  /  ");
    EXPECT_EQ(mask.cursor(), 0u);
    mask.type('4');
    EXPECT_EQ(mask.text(), "4 /  /  ");
}

TEST(EditMask, AFullFieldRefusesMoreCharacters) {
    EditMask mask(kAccount);
    for (char c : std::string("1234"))
        EXPECT_TRUE(mask.type(c));
    EXPECT_FALSE(mask.type('5'));
    EXPECT_EQ(mask.text(), "1234");
}

TEST(EditMask, RequiredPositionsMakeAFieldComplete) {
    EditMask mask(kDate);
    mask.setText("1/2/");
    EXPECT_FALSE(mask.complete()); // the two year digits are required
    mask.setText("1/2/26");
    EXPECT_TRUE(mask.complete());
    EXPECT_TRUE(EditMask(kAccount).complete()); // optional digits only
}

TEST(EditMask, MasksWithCharactersItCannotFollowAreRefused) {
    for (const char* mask : {"LL99", ">aaa", "99:99", "\\(999)", "()", "!;1;_", "9;1;_;x"})
        EXPECT_THROW(EditMask{mask}, std::invalid_argument) << mask;
}

} // namespace
} // namespace plr
