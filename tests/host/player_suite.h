// The suites that talk to the player run once for each of its generations:
// a fixture derived from PlayerSuite plays GetParam()'s for the whole test
// (the host's windows, its answers, its menu and its settings file).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/host/test_host.h"

namespace host {

class PlayerSuite : public testing::TestWithParam<PlayerGeneration> {
protected:
    // A derived SetUp calls this first, a derived TearDown this last.
    void SetUp() override { playAsGeneration(*generationNamed(GetParam().name)); }
    void TearDown() override { playAsGeneration(kPlayerGenerations[PLAYER_5X]); }
};

inline void PrintTo(const PlayerGeneration& g, std::ostream* os) { *os << g.name; }

inline std::string generationName(const testing::TestParamInfo<PlayerGeneration>& info) { return info.param.name; }

} // namespace host

#define FOLVANE_EACH_PLAYER(Suite)                                                                                   \
    INSTANTIATE_TEST_SUITE_P(Players, Suite, testing::ValuesIn(host::kPlayerGenerations), host::generationName)
