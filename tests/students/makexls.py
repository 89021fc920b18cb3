#!/usr/bin/python3
# Writes a workbook in the older binary format (.xls) for the import tests:
#   makexls.py OUT.xls < {"sheets": [{"name": "...", "cells": [[row, column, kind, value], ...]}]}
# rows count from 1 and columns from 0 (A); kind "s" text, "n" number, "d" an ISO date
# written as a date cell.
import datetime
import json
import sys

import xlwt

workbook = json.load(sys.stdin)
book = xlwt.Workbook(encoding="utf-8")
date_style = xlwt.easyxf(num_format_str="DD/MM/YYYY")
for sheet in workbook["sheets"]:
    ws = book.add_sheet(sheet["name"])
    for row, column, kind, value in sheet["cells"]:
        if kind == "d":
            ws.write(row - 1, column, datetime.date.fromisoformat(value), date_style)
        elif kind == "n":
            ws.write(row - 1, column, float(value))
        else:
            ws.write(row - 1, column, value)
book.save(sys.argv[1])
