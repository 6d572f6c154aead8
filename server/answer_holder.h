#pragma once

#include "served_answers.h"

#include <memory>
#include <mutex>

// The answers in force; SIGHUP replaces them while requests are being answered. A request
// keeps the answers it got until its answer is made.
class TAnswerHolder {
public:
    explicit TAnswerHolder(TServedAnswers answers)
        : FAnswers(std::make_shared<const TServedAnswers>(std::move(answers))) {}
    std::shared_ptr<const TServedAnswers> Get() const {
        std::lock_guard guard(FLock);
        return FAnswers;
    }
    void Set(TServedAnswers answers) {
        auto replacement = std::make_shared<const TServedAnswers>(std::move(answers));
        std::lock_guard guard(FLock);
        FAnswers = std::move(replacement);
    }

private:
    mutable std::mutex FLock;
    std::shared_ptr<const TServedAnswers> FAnswers;
};
