#!/usr/bin/perl
# Summary of the web-server requests in the access logs named on the command line (plain or
# gzip-compressed): per log, the count, the status codes, the busiest paths and the slowest
# request. "--version" prints the script's version.
use strict;
use warnings;
use IO::Uncompress::Gunzip qw($GunzipError);
use AccessLine;

if (@ARGV && $ARGV[0] eq '--version') {
    print "request-summary.pl 1.0\n";
    exit 0;
}

for my $log (@ARGV) {
    my $in;
    if ($log =~ /\.gz$/) {
        $in = IO::Uncompress::Gunzip->new($log);
    } else {
        open($in, '<', $log) or undef $in;
    }
    unless ($in) {
        print "$log: cannot be read\n\n";
        next;
    }
    my (%status, %paths, $slowest, $count, $skipped);
    while (my $line = <$in>) {
        my $r = AccessLine::parse($line);
        unless ($r) { $skipped++; next; }
        $count++;
        $status{$r->{status}}++;
        $paths{"$r->{method} $r->{path}"}++;
        $slowest = $r if !$slowest || $r->{micros} > $slowest->{micros};
    }
    printf "%s: %d requests%s\n", $log, $count // 0, $skipped ? " ($skipped lines skipped)" : "";
    printf "  status %s: %d\n", $_, $status{$_} for sort keys %status;
    my @busy = (sort { $paths{$b} <=> $paths{$a} || $a cmp $b } keys %paths)[0 .. 2];
    printf "  %4d x %s\n", $paths{$_}, $_ for grep { defined } @busy;
    printf "  slowest: %.1f s for %s %s at %s\n", $slowest->{micros} / 1e6, $slowest->{method},
        $slowest->{path}, $slowest->{time} if $slowest;
    print "\n";
}
exit 0;
