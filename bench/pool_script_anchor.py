#!/usr/bin/env python3
"""The anchor of the download benchmark: a Python script doing the board's job.

It fetches the pool from the local pool service, then parses the reply, makes
the eight cells of every stock (the times as local "%Y/%m/%d %H:%M:%S") and
writes them as one CSV file, replaced atomically. Prints the median time of
the work after the reply's read, in milliseconds.
usage: pool_script_anchor.py URL CA_FILE OUT ROUNDS
"""
import csv
import json
import os
import ssl
import statistics
import sys
import time
import urllib.request


def local_time(seconds):
    try:
        return time.strftime("%Y/%m/%d %H:%M:%S", time.localtime(int(seconds)))
    except (TypeError, ValueError, OverflowError, OSError):
        return ""


def text(value):
    return "" if value is None else str(value)


def main():
    url, ca_file, out, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    context = ssl.create_default_context(cafile=ca_file)
    spent = []
    for _ in range(rounds):
        with urllib.request.urlopen(url, context=context) as reply:
            body = reply.read()
        start = time.perf_counter()
        rows = []
        for i, stock in enumerate(json.loads(body.decode("utf-8"))["data"], 1):
            reason = stock.get("surge_reason") or {}
            plates = reason.get("related_plates") or [{}]
            rows.append([i, text(stock.get("symbol"))[:6], text(stock.get("limit_up_days")),
                         text(stock.get("stock_chi_name")), text(plates[0].get("plate_name")),
                         local_time(stock.get("first_limit_up")), local_time(stock.get("last_limit_up")),
                         text(reason.get("stock_reason"))])
        temporary = out + ".tmp"
        with open(temporary, "w", encoding="gbk", errors="replace", newline="") as f:
            csv.writer(f).writerows(rows)
        os.replace(temporary, out)
        spent.append((time.perf_counter() - start) * 1000)
    print(f"{statistics.median(spent):.3f}")


if __name__ == "__main__":
    main()
