#pragma once

#include "forms/frmstart.h"
#include "forms/frmveilgate.h"
#include "notice_label/htlabel.h"
#include "platform/messagebox.h"
#include "platform/uipost.h"
#include "test_ca.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Creates the main window with recording seams for the boxes, the shell and the exit.
class ProgramStartupTest : public testing::Test {
protected:
    void SetUp() override {
        TrustTheTestCA(TLS_TRUSTED);
        // The answer is read when a box appears, so boxAnswer must be set before Create.
        FPreviousShower = SetMessageBoxShower([this](const TMessageBox& box) {
            boxes.push_back(box);
            return boxAnswer;
        });
    }
    void TearDown() override { SetMessageBoxShower(FPreviousShower); }

    void Create(const std::u16string& serverURL) {
        TVeilgateServices services;
        services.ProgramFolder = [] { return std::u16string(u"/nonexistent/"); };
        services.EnginePresent = [](const std::u16string&) { return false; };
        services.MTUPass = [](int32_t) {};
        services.PostToUI = PostToUIThread;
        services.ServerURL = serverURL;
        services.OpenAddress = [this](const std::u16string& address) {
            opened.push_back(address);
            return shellReachable;
        };
        services.EndProcess = [this](int code) {
            exits.push_back(code);
            boxesAtExit.push_back(boxes.size());
        };
        window = std::make_unique<TFrmVeilgate>(std::move(services));
    }

    QString Notice() const { return FrmStart->LabelContent->text(); }

    std::vector<TMessageBox> boxes;
    TBoxAnswer boxAnswer = TBoxAnswer::No;
    std::vector<std::u16string> opened;
    bool shellReachable = true;
    std::vector<int> exits;
    std::vector<size_t> boxesAtExit; // how many boxes had been shown at each exit
    // Declared after the vectors, so it is destroyed before the lambdas' targets.
    std::unique_ptr<TFrmVeilgate> window;

private:
    MessageBoxShower FPreviousShower;
};
