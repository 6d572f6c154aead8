// The platform's own box on Linux, a QMessageBox, as a user meets it: its buttons speak Korean and
// each still gives its own answer.
#include "platform/system_messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct BoxCase {
    TBoxButtons buttons;
    QStringList labels;
    QString pressed;
    TBoxAnswer answer;
};

class SystemMessageBoxTest : public testing::TestWithParam<BoxCase> {};

TEST_P(SystemMessageBoxTest, ButtonsAreLabelledInKoreanAndGiveTheirOwnAnswers) {
    TMessageBox box;
    box.Caption = QStringLiteral("베일게이트");
    box.Text = QStringLiteral("본문");
    box.Buttons = GetParam().buttons;
    box.DefaultAnswer = box.Buttons == TBoxButtons::YesNo ? TBoxAnswer::Yes : TBoxAnswer::Ok;
    QStringList labels;
    // Once the box is up: read its buttons, then press the one the case names.
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        watcher.stop();
        for (QAbstractButton* button : dialog->buttons()) {
            labels.append(button->text());
            if (button->text() == GetParam().pressed)
                button->click();
        }
        if (dialog->isVisible()) // no button had that label
            dialog->reject();
    });
    watcher.start();
    const TBoxAnswer answer = ShowSystemMessageBox(box);
    labels.sort();
    QStringList expected = GetParam().labels;
    expected.sort();
    EXPECT_EQ(labels.join(u' ').toStdString(), expected.join(u' ').toStdString());
    EXPECT_EQ(answer, GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(Boxes, SystemMessageBoxTest,
                         testing::Values(BoxCase{TBoxButtons::YesNo,
                                                 {QStringLiteral("예"), QStringLiteral("아니요")},
                                                 QStringLiteral("예"),
                                                 TBoxAnswer::Yes},
                                         BoxCase{TBoxButtons::YesNo,
                                                 {QStringLiteral("예"), QStringLiteral("아니요")},
                                                 QStringLiteral("아니요"),
                                                 TBoxAnswer::No},
                                         BoxCase{TBoxButtons::Ok,
                                                 {QStringLiteral("확인")},
                                                 QStringLiteral("확인"),
                                                 TBoxAnswer::Ok}));

} // namespace
