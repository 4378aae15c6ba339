#pragma once
// ---------------------------------------------------------------------------
// ServiceCall: the outcome of one asynchronous app-services operation. The
// operation (a Sequence the caller awaits) fills it in before it ends.
// ---------------------------------------------------------------------------
#include <memory>
#include <string>

struct ServiceCall {
    bool isDone = false;
    std::string error;   // empty on success; for the debug log

    bool Succeeded() const { return isDone && error.empty(); }
    static std::shared_ptr<ServiceCall> Make() { return std::make_shared<ServiceCall>(); }
};
