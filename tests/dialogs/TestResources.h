// Ids of the dialog framework tests' own resources (shared by the .rc file and the tests).
#pragma once

#define IDD_TEST_BASIC 500
#define IDD_TEST_CLASS 501
#define IDD_TEST_TABHOST 502
#define IDD_TEST_PAGE_SMALL 503
#define IDD_TEST_PAGE_LARGE 504
#define IDD_TEST_PAGE_EXTENDED 505
#define IDD_TEST_RESIZABLE 506

#define IDC_TEST_EDIT 510
#define IDC_TEST_LABEL 511
#define IDC_TEST_BUTTON 512
#define IDC_TEST_EMPTY 513
#define IDC_TEST_LINK2 514
#define IDC_TEST_TAB 520
#define IDC_TEST_COMBO 530
#define IDC_TEST_PRESS 531
#define IDC_TEST_CHECK 540
#define IDC_TEST_WIDE 550
#define IDC_TEST_CORNER 551
#define IDC_TEST_FIXED 552

#define IDA_TEST 600
#define IDM_TEST_ACCEL 601

#define IDC_TEST_HAND 402
#define TEST_CLASS_NAME "QuorvelTestDialog"
