// A small BCV file for the tests of the set tables read back from it: three
// sets (REG 2, COM 3, SUB 1 with SUB in COM) and one subset, each field
// open to spoiling by a test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "header_array/ha_special.h"
#include "header_array/ha_write2d.h"
#include "services/fio.h"

namespace bcvtest {

constexpr int kUnit = 61;

// Writes a Header Array file ("ha" style) on kUnit through body, then opens
// it again for reading.
inline void write_file(const std::string& name, const std::function<void(std::string& err)>& body) {
  services::fio::close(kUnit);
  services::fio::OpenSpec s;
  s.name = name;
  s.form = services::fio::Form::unformatted;
  s.status = "replace";
  ASSERT_EQ(services::fio::open(kUnit, s), 0);
  std::string err, style = "ha";
  header_array::krflwt("wr", kUnit, style, err);
  body(err);
  ASSERT_EQ(err, "");
  services::fio::close(kUnit);
  s.status = "old";
  ASSERT_EQ(services::fio::open(kUnit, s), 0);
}

// The file; write() puts it on kUnit, open for reading.
struct Bcv {
  int version = 2;  // 0: no VRNO
  std::vector<int> ssz = {2, 3, 1}, szub = {2, 3, 1}, sist = {0, 0, 0};
  std::vector<std::string> stnm = {"REG", "COM", "SUB"};
  std::vector<std::string> sttp = {"n", "n", "n"};
  std::vector<std::string> elst = {"k", "k", "k"};
  std::vector<int> ssio = {0}, ssms = {1}, ssls = {3}, ssbs = {2}, ssmp = {2};
  std::vector<std::string> stel = {"r1", "r2", "c1", "c2", "c3", "c2"};
  std::vector<int> elad = {1, 3, 6};

  void write(const std::string& name) const {
    write_file(name, [this](std::string& err) {
      const int n = int(ssz.size()), m = int(ssio.size());
      if (version) header_array::putiv(kUnit, "VRNO", std::vector<int>{version}, 1, 1, 1, "version", err);
      header_array::putiv(kUnit, "SZUB", szub, 1, n, 1, "upper bounds", err);
      header_array::putiv(kUnit, "SSZ ", ssz, 1, n, 1, "sizes", err);
      header_array::putiv(kUnit, "SIST", sist, 1, n, 1, "starts", err);
      header_array::putcv(kUnit, "STNM", stnm, 12, 1, n, 12, "names", err);
      header_array::putcv(kUnit, "STTP", sttp, 1, 1, n, 1, "types", err);
      header_array::putiv(kUnit, "SSMP", ssmp, 1, int(ssmp.size()), 1, "maps", err);
      header_array::putiv(kUnit, "SSIO", ssio, 1, m, 1, "offsets", err);
      header_array::putiv(kUnit, "SSMS", ssms, 1, m, 1, "map starts", err);
      header_array::putiv(kUnit, "SSLS", ssls, 1, m, 1, "small sets", err);
      header_array::putiv(kUnit, "SSBS", ssbs, 1, m, 1, "big sets", err);
      header_array::putcv(kUnit, "ELST", elst, 1, 1, n, 1, "known", err);
      header_array::putcv(kUnit, "STEL", stel, 12, 1, int(stel.size()), 12, "STEL array", err);
      header_array::putiv(kUnit, "ELAD", elad, 1, n, 1, "ELAD array", err);
    });
  }
};

}  // namespace bcvtest
