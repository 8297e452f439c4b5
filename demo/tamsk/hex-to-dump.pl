#!/usr/bin/perl
# Turns an annotated hex source into a binary dump on standard output:
# two hex digits are one byte, HH*N repeats a byte N times, "text" is ASCII
# ("text"*N repeats it), and a hash sign starts a comment to the end of the line.
use strict;
use warnings;
binmode STDOUT;
while (my $line = <>) {
    $line =~ s/#.*//;
    while ($line =~ /"([^"]*)"(?:\*(\d+))?|([0-9a-fA-F]{2})(?:\*(\d+))?/g) {
        print defined $1 ? $1 x ($2 // 1) : chr(hex $3) x ($4 // 1);
    }
}
