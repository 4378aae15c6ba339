#pragma once
// DbConnectionErrorTypes: how a batch's answer is judged (Responses::GetError).
#include <cstdint>

namespace ostrane::toolbox::network {

enum class DbConnectionErrorTypes : std::int32_t {
    none = 0,
    connection_generic = 100,
    sql_generic = 200,
    sql_duplicateEntry = 201,
    pdo_generic = 300,
    time_wrongLocalTime = 400,
};

} // namespace ostrane::toolbox::network
