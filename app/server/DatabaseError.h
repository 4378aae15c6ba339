#pragma once
// DatabaseError: why one database request failed. A request error (unknown
// table or column, bad data, a constraint) is answered in sqlError and ends
// that request; a layer error (the database itself: cannot connect, disk
// full, busy, I/O) is answered in pdoException and the client retries.
#include <string>

struct DatabaseError {
    bool layer = false;
    std::string state;     // SQLSTATE-style code
    std::string code;      // the driver's own code, "" when none
    std::string message;

    static DatabaseError Request(std::string state, std::string message, std::string code = "") {
        return {false, std::move(state), std::move(code), std::move(message)};
    }
    static DatabaseError Layer(std::string message) { return {true, "HY000", "", std::move(message)}; }
};
