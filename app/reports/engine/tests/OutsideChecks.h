#pragma once
// Checks of a written package by outside readers: the archive by unzip, every XML part by
// xmllint, the content types and every relationship part against the package schemas kept in
// tests/data/opc. Skipped (with a note) where the tools are missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

inline bool OutsideToolsPresent()
{
    return std::system("command -v unzip >/dev/null 2>&1 && command -v xmllint >/dev/null 2>&1 && "
                       "command -v python3 >/dev/null 2>&1") == 0;
}

inline void CheckPackageOutside(const std::string& file)
{
    if (!OutsideToolsPresent())
        GTEST_SKIP() << "unzip, xmllint or python3 missing";
    EXPECT_EQ(std::system(("unzip -tq '" + file + "' >/dev/null").c_str()), 0);
    const std::string opc = std::string(CORVAN_TEST_DATA) + "/opc/";
    const std::string script =
        "import sys, zipfile, subprocess\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "bad = 0\n"
        "for n in z.namelist():\n"
        "    if not (n.endswith('.xml') or n.endswith('.rels')):\n"
        "        continue\n"
        "    command = ['xmllint', '--noout']\n"
        "    if n == '[Content_Types].xml':\n"
        "        command += ['--schema', sys.argv[2] + 'content-types.xsd']\n"
        "    elif n.endswith('.rels'):\n"
        "        command += ['--schema', sys.argv[2] + 'relationships.xsd']\n"
        "    r = subprocess.run(command + ['-'], input=z.read(n), capture_output=True)\n"
        "    if r.returncode != 0:\n"
        "        sys.stderr.write(n + ': ' + r.stderr.decode() + '\\n')\n"
        "        bad += 1\n"
        "sys.exit(bad)\n";
    const std::string py = file + ".check.py";
    std::ofstream(py) << script;
    EXPECT_EQ(std::system(("python3 '" + py + "' '" + file + "' '" + opc + "'").c_str()), 0) << file;
}
