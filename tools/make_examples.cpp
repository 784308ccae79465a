// Writes the binary files of the sample installation (examples/fmail/FMAIL.CFG, FMAIL.AR; the
// same installation in the later FMail layout in examples/fmail2x/) and the seed corpora of the
// fuzz targets (fuzz/corpus/<target>/), all through the FMail fixture builder, so that they look
// like what FMail itself writes.
//
//   make_examples [source directory]     (default: the current directory)
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "example_installation.h"
#include "support/fmail_builder.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
  std::cout << path.string() << ": " << bytes.size() << " bytes\n";
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

support::FmailArea small_area(const char* tag, std::uint16_t board, const char* path) {
  support::FmailArea a;
  a.tag = tag;
  a.comment = std::string("Area ") + tag;
  a.board = board;
  a.path = path;
  return a;
}

void write_cfg_corpus(const fs::path& dir) {
  write(dir / "example.cfg", tools::example_config().bytes());

  support::FmailConfig empty;  // no AKAs, no group names
  write(dir / "empty.cfg", empty.bytes());

  support::FmailConfig full;  // all 32 AKAs, names that fill their fields
  for (std::uint16_t i = 0; i < 32; ++i) {
    support::FmailAka aka;
    aka.address = {static_cast<std::uint16_t>(i % 3), 280, i, 0};
    aka.netmail_board = static_cast<std::uint16_t>(i * 7);
    aka.board_name = std::string(51, static_cast<char>('A' + i % 26));
    aka.qwk_name = std::string(13, 'Q');
    aka.options.option_byte = static_cast<std::uint8_t>(i * 8);
    aka.options.option_word = static_cast<std::uint16_t>(0xFFFF >> (i % 16));
    aka.options.three_way = static_cast<std::uint8_t>(i % 4);
    aka.options.security = {{{i, 0x0F, 0xFF}, {i, 0x80000000, 0xFFFFFFFF}, {0, 0, 0}}};
    full.akas.push_back(aka);
  }
  for (auto& name : full.group_names) name = std::string(27, 'G');
  full.hudson_path = std::string(48, 'H');
  write(dir / "full.cfg", full.bytes());
}

void write_ar_corpus(const fs::path& dir) {
  write(dir / "example.ar", tools::example_areas().bytes());
  write(dir / "example_2x.ar", tools::later_example_areas().bytes());

  support::FmailAreaFile widest;  // later layout, 256 links, all in use, the last record cut
  widest.export_links = 256;
  widest.areas = {small_area("WIDE", 4, ""), small_area("CUT", 5, "")};
  for (std::uint16_t i = 0; i < 256; ++i) widest.areas[0].export_to.push_back({2, 280, i, 0});
  widest.areas[0].options.security = {{{10, 1, 2}, {20, 3, 4}, {30, 5, 6}}};
  widest.areas[0].qwk_name = "WIDE";
  std::string wide = widest.bytes();
  wide.resize(50 + 3072 + 300);  // the second record ends inside its fields
  write(dir / "widest_2x.ar", wide);

  support::FmailAreaFile narrowest;  // later layout, 64 links, records past the end
  narrowest.export_links = 64;
  narrowest.areas = {small_area("NARROW", 6, "msgbase/jam/narrow"), small_area("NEXT", 7, "")};
  narrowest.stated_record_count = 4;
  write(dir / "narrowest_2x.ar", narrowest.bytes());

  support::FmailAreaFile kept_off;  // later layout, whole: an area kept off the BBS
  kept_off.export_links = 80;
  kept_off.areas = {small_area("ON.BBS", 8, ""), small_area("OFF.BBS", 9, "msgbase/jam/off"),
                    small_area("OFF.NOBASE", 0, "")};
  kept_off.areas[0].group_mask = 1u << 26;
  kept_off.areas[1].export_to_bbs = false;
  kept_off.areas[2].export_to_bbs = false;
  write(dir / "kept_off_2x.ar", kept_off.bytes());

  support::FmailAreaFile small;  // short records, group masks past Z, blank paths
  small.record_size = 300;
  small.areas = {small_area("HUDSON", 12, ""), small_area("OWN", 0, "msgbase/jam/own"),
                 small_area("BLANK", 0, "   "), small_area("NOBASE", 0, "")};
  small.areas[0].group_mask = 1u << 26;
  small.areas[1].group_mask = 3u << 24;
  small.stated_record_count = 6;
  write(dir / "small_records.ar", small.bytes());

  support::FmailAreaFile large;  // a record size beyond the buffer, the file cut short
  large.record_size = 40000;
  large.areas = {small_area("LARGE", 7, "")};
  large.stated_record_count = 3;
  std::string bytes = large.bytes();
  bytes.resize(50 + 1000);
  write(dir / "large_records.ar", bytes);

  support::FmailAreaFile odd;  // identification without a zero byte, record size 0
  odd.id_text = std::string(32, '\x1A');
  odd.areas = {small_area("SAME", 3, "")};
  odd.stated_record_count = 5;
  odd.stated_record_size = 0;
  write(dir / "size_zero.ar", odd.bytes());
}

void write_ini_corpus(const fs::path& dir, const fs::path& examples) {
  write(dir / "example.ini", read(examples / "KORVALIN.INI"));
  write(dir / "groups.ini",
        "[EchoGroups]\r\na ABC\r\nAB ABC\r\nA ABCD Local areas\r\nB ABC\r\n[NETGROUPS]\r\n"
        "x NET\r\n32 NET\r\n3.7 NET\r\n31.5 NET\r\n[ SETTINGS ]\r\nCOLOR=YES\r\n");
  write(dir / "settings.ini",
        "line before any section\r\n[settings]\r\ncolor = yes ; comment\r\nLOGNAME=\r\n"
        "DISPLEVELS= ! ? \r\nDIRRESERVE=150\r\nRESERVEAREAS=-3\r\nFMAIL=d:\\fmail\r\n"
        "PARENTDIRGROUP=ABCDE\r\n%OS=OS2%LOGNAME=X.LOG\r\nLOGNAME=%TEMP%\\KORVALIN.LOG\r\n"
        "PARENTDIRNAME=A%%B 100% %X%50%\r\nCOLOR\r\n=YES\r\n  # comment\r\n"
        "KeepBoardNumber=YES\r\nRESERVEAREAS=99999999999999999999\r\n\x1A");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const fs::path root = argc > 1 ? argv[1] : ".";
    const fs::path examples = root / "examples";
    write(examples / "fmail" / "FMAIL.CFG", tools::example_config().bytes());
    write(examples / "fmail" / "FMAIL.AR", tools::example_areas().bytes());
    write(examples / "fmail2x" / "FMAIL.CFG", tools::later_example_config().bytes());
    write(examples / "fmail2x" / "FMAIL.AR", tools::later_example_areas().bytes());
    write_cfg_corpus(root / "fuzz" / "corpus" / "fuzz_fmail_cfg");
    write_ar_corpus(root / "fuzz" / "corpus" / "fuzz_fmail_ar");
    write_ini_corpus(root / "fuzz" / "corpus" / "fuzz_readini", examples);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "make_examples: " << e.what() << '\n';
    return 1;
  }
}
