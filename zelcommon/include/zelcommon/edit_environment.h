#pragma once
// The edit environment of a job (file id 2053, extension "pev", tags from 1000, end tag 1999):
// fifty-one numeric settings and, embedded, interval and point matching parameters. The library
// stores them and does not interpret them.
#include <cstdint>

#include "zelcommon/export.h"
#include "zelcommon/matching_files.h"
#include "zelcommon/project_files.h"

class ZELCOMMON_API C_edit_environment {
public:
    // Each setting with the tag that carries it in the file.
    int32_t setting1 = 0;             // 1000
    int32_t setting2 = 0;             // 1001
    double setting3 = 0;              // 1027
    int32_t setting4 = 0;             // 1030
    int32_t setting5 = 0;             // 1031
    int32_t setting6 = 0;             // 1032
    int32_t setting7 = 0;             // 1033
    int32_t setting8 = 0;             // 1034
    int32_t setting9 = 0;             // 1035
    int32_t setting10 = 0;            // 1002
    int32_t setting11 = 0;            // 1003
    int32_t setting12 = 0;            // 1004
    int32_t setting13 = 0;            // 1005
    int32_t setting14 = 0;            // 1006
    int32_t setting15 = 0;            // 1028
    int32_t setting16 = 0;            // 1007
    double setting17 = 0;             // 1008
    double setting18 = 0;             // 1009
    double setting19 = 0;             // 1010
    double setting20 = 0;             // 1011
    double setting21 = 0;             // 1012
    double setting22 = 0;             // 1013
    int32_t setting23 = 0;            // 1023
    int32_t setting24 = 0;            // 1024
    int32_t setting25 = 0;            // 1025
    int32_t setting26 = 0;            // 1026
    _int_match_parameters_ intmatch;  // 1050 ... 1076 carry some of its settings
    int32_t setting27 = 0;            // 1045
    double setting28 = 0;             // 1041
    double setting29 = 0;             // 1047
    double setting30 = 0;             // 1046
    double setting31 = 0;             // 1048
    int32_t setting32 = 0;            // 1042
    int32_t setting33 = 0;            // 1043
    int32_t setting34 = 0;            // 1044
    _zel_pmatch_params_ pmatch;       // 1200 ... 1208 carry some of its settings
    int32_t setting35 = 0;            // 1100
    int32_t setting36 = 0;            // 1101
    int32_t setting37 = 0;            // 1102
    int32_t setting38 = 0;            // 1103
    int32_t setting39 = 0;            // 1104
    int32_t setting40 = 0;            // 1105
    int32_t setting41 = 0;            // 1109
    int32_t setting42 = 0;            // 1118
    int32_t setting43 = 0;            // 1106
    int32_t setting44 = 0;            // always twice setting43; not stored
    double setting45 = 0;             // 1110
    double setting46 = 0;             // 1111
    double setting47 = 0;             // 1119
    int32_t setting48 = 0;            // 1115
    int32_t setting49 = 0;            // 1116
    int32_t setting50 = 0;            // 1117
    int32_t setting51 = 0;            // 1120

    // The defaults, those of the embedded records included (setting 46 becomes 0.0).
    void func_set_default();
    // Every setting; the embedded records with CopyIntmatchParameters and copy_zel_pmatch_params;
    // setting 44 twice the source's setting 43.
    void func_copy_env(const C_edit_environment* source);

    // The model's environment_file: 1; 42 when it cannot be created; 41 when a write fails (the
    // old file stays).
    int func_write_env(const C_mdl_files* files) const;
    // 1; 0 for a tag it does not know; 40 for a short header or value; 42 cannot open; 44 not a
    // 2053 file; 48 for a list count above five.
    int func_read_env(const C_mdl_files* files);
    // The defaults, then the file; when it is missing or cannot be read whole, the defaults again,
    // written to the file. A file that exists but cannot be read is first kept as FILE.bad, as
    // standard error says. 1, or the write's failure.
    int func_initialize(const C_mdl_files* files);
};
