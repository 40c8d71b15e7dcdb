#!/usr/bin/env bash
# The signer check's fixture, made afresh for each run: a test root, two code-signing
# certificates it issued ("ours" and "theirs"), and copies of a PE file signed by each, left
# unsigned, and signed by ours then altered in its code.
#   tests/signed_files.sh <folder> <PE file>
set -euo pipefail
out=$1
pe=$2
rm -rf "$out"
mkdir -p "$out"
cd "$out"

openssl req -x509 -newkey rsa:2048 -nodes -days 3 -subj "/CN=Installer test root" \
  -addext "basicConstraints=critical,CA:true" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -keyout root.key -out root.pem 2>/dev/null
openssl x509 -in root.pem -outform DER -out root.der
printf '%s\n' '[signer]' 'basicConstraints=critical,CA:false' \
  'keyUsage=critical,digitalSignature' 'extendedKeyUsage=codeSigning' \
  'subjectKeyIdentifier=hash' 'authorityKeyIdentifier=keyid' >signer.cnf
for who in ours theirs; do
  openssl req -new -newkey rsa:2048 -nodes -subj "/CN=Installer test signer $who" \
    -keyout "$who.key" -out "$who.csr" 2>/dev/null
  openssl x509 -req -in "$who.csr" -CA root.pem -CAkey root.key -CAcreateserial -days 2 \
    -extfile signer.cnf -extensions signer -out "$who.pem" 2>/dev/null
  osslsigncode sign -certs "$who.pem" -key "$who.key" -n "Installer test" -h sha256 \
    -in "$pe" -out "signed-$who.exe" >/dev/null
done
cp "$pe" unsigned.exe
# One byte of the code changed after signing: the signature no longer matches the file.
cp signed-ours.exe altered.exe
offset=$((0x600))
byte=$(od -An -tu1 -j "$offset" -N1 altered.exe | tr -d ' ')
printf "\\$(printf '%03o' $((byte ^ 0xff)))" | dd of=altered.exe bs=1 seek="$offset" conv=notrunc 2>/dev/null
