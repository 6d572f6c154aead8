/*
 * Puts the update question to a real message box and checks both its look and the answer returned.
 * AskUpdateQuestion returns only after a button is pressed, so a timer started beforehand does the
 * looking and pressing from the box's event loop. It copies what it sees into locals, which the
 * test compares once the call is over.
 */
#include "startup/server_info.h"
#include "startup/system_seams.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Answer {
    QMessageBox::StandardButton button;
    bool yes;
};

class UpdateQuestionTest : public testing::TestWithParam<Answer> {};

// Looks at the real box once it is up, then presses the button of the case.
TEST_P(UpdateQuestionTest, AsksYesOrNoWithoutIconAndYesAsDefault) {
    bool seen = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::Information;
    bool yesIsDefault = false;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality = Qt::NonModal;
    bool onTop = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMessageBox* box = nullptr;
        for (auto* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && qobject_cast<QMessageBox*>(widget))
                box = qobject_cast<QMessageBox*>(widget);
        // Ticks before the box is visible do nothing, and `seen` keeps a later tick from pressing
        // twice.
        if (!box || seen)
            return;
        seen = true;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        // With neither a Yes button nor a default both sides are null and equal, so this counts
        // only together with the check of `buttons`.
        yesIsDefault = box->defaultButton() == box->button(QMessageBox::Yes);
        buttons = box->standardButtons();
        modality = box->windowModality();
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        // Pressed last, since the click ends the question and the box must not be read after it.
        box->button(GetParam().button)->click();
    });
    poll.start(10);

    const bool yes = AskUpdateQuestion(u"베일게이트 v 0.92", UpdateQuestion);

    // Stops here if no box was seen, as the locals would still hold their starting values.
    ASSERT_TRUE(seen);
    EXPECT_EQ(yes, GetParam().yes);
    EXPECT_EQ(title, "베일게이트 v 0.92");
    EXPECT_EQ(text, "업데이트가 정보가 있습니다.\n\n"
                    "안정적으로 사용하기 위해 새로 다운받고 실행하는걸 권장합니다.\n\n"
                    "다운받으시겠습니까?");
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(yesIsDefault);
    EXPECT_EQ(modality, Qt::ApplicationModal);
    EXPECT_TRUE(onTop);
}

INSTANTIATE_TEST_SUITE_P(Answers, UpdateQuestionTest,
                         testing::Values(Answer{QMessageBox::Yes, true},
                                         Answer{QMessageBox::No, false}));

} // namespace
