-- Photos as the entry windows store them: one of each kind per person, JPEG bytes.
begin;
select no_plan();

insert into tmsekolah (kode, sekolah) values (1, 'SMA Uji');
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama) values (1, 1, 'A', 'A', 'Ani');
insert into tguru (kode, kodesekolah, barcode, nip, nama) values (1, 1, 'G1', '111', 'Guru');

-- The statement of storePhoto, for each kind.
prepare simpan_siswa(text, bigint, bytea) as
    insert into tphoto (jenis, kodesiswa, foto) values ($1, $2, $3)
    on conflict (jenis, kodesiswa) do update set foto = excluded.foto, diubah = now();
prepare simpan_guru(text, bigint, bytea) as
    insert into tphoto (jenis, kodeguru, foto) values ($1, $2, $3)
    on conflict (jenis, kodeguru) do update set foto = excluded.foto, diubah = now();

select lives_ok($$execute simpan_siswa('siswa', 1, '\xffd8ff01')$$, 'a student''s photo');
select lives_ok($$execute simpan_siswa('ortu', 1, '\xffd8ff02')$$, 'his parent''s');
select lives_ok($$execute simpan_siswa('siswa', 1, '\xffd8ff03')$$, 'a new photo replaces his');
select is((select count(*) from tphoto where kodesiswa = 1), 2::bigint, 'one of each kind');
select is((select foto from tphoto where kodesiswa = 1 and jenis = 'siswa'), '\xffd8ff03'::bytea,
          'the newest');
select lives_ok($$execute simpan_guru('guru', 1, '\xffd8ff04')$$, 'a teacher''s photo');

select throws_ok($$execute simpan_siswa('siswa', 1, '')$$, '23514', null,
                 'an empty photo is refused');
select throws_ok($$execute simpan_siswa('siswa', 1, convert_to(repeat('x', 4194305), 'UTF8'))$$,
                 '23514', null, 'a photo above 4 MB is refused');
select throws_ok($$execute simpan_siswa('siswa', 99, '\xffd8ff')$$, '23503', null,
                 'a photo of nobody is refused');
select throws_ok($$execute simpan_siswa('guru', 1, '\xffd8ff')$$, '23514', null,
                 'a teacher''s kind of photo on a student is refused');
select throws_ok($$execute simpan_guru('paspor', 1, '\xffd8ff')$$, '23514', null,
                 'a kind that does not exist is refused');

delete from tsiswa where kode = 1;
select is((select count(*) from tphoto where kodesiswa is not null), 0::bigint,
          'a student removed takes his photos with him');

select * from finish();
rollback;
