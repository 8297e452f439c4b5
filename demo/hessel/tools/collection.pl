#!/usr/bin/perl
# Directory check: exits with 0 when the working directory (a log collection) holds at
# least one of the named storage-processor folders. "--version" prints the version.
use strict;
use warnings;

if (@ARGV && $ARGV[0] eq '--version') {
    print "collection.pl 1.0\n";
    exit 0;
}
exit((grep { -d $_ } @ARGV) ? 0 : 1);
