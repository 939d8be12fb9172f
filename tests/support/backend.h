#pragma once
// The database engines the database-layer tests run on, and what differs
// between them: one context object per engine, never a copy of a test.
// A test suite parametrised over the engines instantiates itself with
// ARVEN_ON_BOTH_ENGINES(Suite); a PostgreSQL test skips (with the reason)
// only when the server is not installed.
#include <gtest/gtest.h>

#include <string>

namespace arven::testing_backend {

enum class Backend { Sqlite, Postgres };

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::Postgres ? "Postgres" : "Sqlite";
}

}  // namespace arven::testing_backend

#define ARVEN_ON_BOTH_ENGINES(Suite)                                                                          \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                                   \
                             ::testing::Values(::arven::testing_backend::Backend::Sqlite,                    \
                                               ::arven::testing_backend::Backend::Postgres),                 \
                             ::arven::testing_backend::backendName)
