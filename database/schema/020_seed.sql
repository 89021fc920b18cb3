-- Seed rows every installation needs. Inserted only when missing, so applying this again
-- changes no data.

-- Row 0 of the reference tables stands for "none" and belongs to no school.
insert into tidentitas (kode, nama, alamat, kota)
values (1, 'Yayasan', '', '')
on conflict (kode) do nothing;

insert into tmsekolah (kode, sekolah, alamat, istampil, kodeyayasan)
values (0, '-', '', false, 1)
on conflict (kode) do nothing;

insert into tmthnpelajaran (kode, thnpelajaran) values (0, '-') on conflict (kode) do nothing;
insert into tmkelas (kode, kodesekolah, kelas) values (0, 0, '-') on conflict (kode) do nothing;
insert into tmjurusan (kode, kodesekolah, jurusan) values (0, 0, '-') on conflict (kode) do nothing;
insert into tmruang (kode, kodesekolah, ruang) values (0, 0, '-') on conflict (kode) do nothing;
insert into tmdapur (kode, kodesekolah, dapur) values (0, 0, '-') on conflict (kode) do nothing;
insert into tmkamar (kode, kodesekolah, kamar) values (0, 0, '-') on conflict (kode) do nothing;
insert into tmstatus (kode, status, warna) values (0, '-', 'clWhite') on conflict (kode) do nothing;
insert into tguru (kode, kodesekolah, barcode, nip, nama, isaktif)
values (0, 0, '', '', '-', false)
on conflict (kode) do nothing;
insert into tskelas (kode, kodesekolah, kodekelas, kodejurusan, koderuang, kodeguru)
values (0, 0, 0, 0, 0, 0)
on conflict (kode) do nothing;
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nisn, nama)
values (0, 0, '', '', '', '-')
on conflict (kode) do nothing;
insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas, isaktif)
values (0, 0, 0, 0, 0, false)
on conflict (kode) do nothing;
-- User 0 stands for the super-user in transaction headers; it has no password and so can
-- never log in.
insert into tuser (kode, usr, nama, pwd, kodesekolah)
values (0, '', 'Administrator', null, 0)
on conflict (kode) do nothing;

-- Months of the academic year, July to June; idbulan is the calendar month.
insert into tmbulan (kode, bulan, ket, isaktif, idbulan) values
    (0, '-', '', false, 0),
    (1, 'Juli', '', true, 7),
    (2, 'Agustus', '', true, 8),
    (3, 'September', '', true, 9),
    (4, 'Oktober', '', true, 10),
    (5, 'November', '', true, 11),
    (6, 'Desember', '', true, 12),
    (7, 'Januari', '', true, 1),
    (8, 'Februari', '', true, 2),
    (9, 'Maret', '', true, 3),
    (10, 'April', '', true, 4),
    (11, 'Mei', '', true, 5),
    (12, 'Juni', '', true, 6)
on conflict (kode) do nothing;

-- One-row system tables.
insert into tlokasi (kode, lokasi) values (1, '') on conflict (kode) do nothing;
insert into tsserver (kode, ipserver, port) values (1, 'localhost', 8181) on conflict (kode) do nothing;
insert into tserverphoto (kode, ipserver) values (1, 'localhost') on conflict (kode) do nothing;

-- Chart of accounts of a school foundation.
insert into tmroot1 (kode, norek, root1) values
    (0, '', '-'),
    (1, '1', 'AKTIVA'),
    (2, '2', 'KEWAJIBAN'),
    (3, '3', 'EKUITAS'),
    (4, '4', 'PENDAPATAN'),
    (5, '5', 'BEBAN')
on conflict (kode) do nothing;

insert into tmroot2 (kode, koderoot1, norek, root2) values
    (0, 0, '', '-'),
    (11, 1, '1.1', 'Aktiva Lancar'),
    (12, 1, '1.2', 'Aktiva Tetap'),
    (21, 2, '2.1', 'Kewajiban Lancar'),
    (31, 3, '3.1', 'Modal Yayasan'),
    (41, 4, '4.1', 'Pendapatan Pendidikan'),
    (42, 4, '4.2', 'Pendapatan Lain-lain'),
    (51, 5, '5.1', 'Beban Pegawai'),
    (52, 5, '5.2', 'Beban Operasional')
on conflict (kode) do nothing;

insert into tmroot3 (kode, koderoot2, norek, root3, saldonormal) values
    (0, 0, '', '-', 'D'),
    (1101, 11, '1.1.01', 'Kas', 'D'),
    (1102, 11, '1.1.02', 'Bank', 'D'),
    (1103, 11, '1.1.03', 'Piutang Siswa', 'D'),
    (1201, 12, '1.2.01', 'Tanah dan Bangunan', 'D'),
    (1202, 12, '1.2.02', 'Peralatan dan Inventaris', 'D'),
    (2101, 21, '2.1.01', 'Utang Usaha', 'K'),
    (2102, 21, '2.1.02', 'Titipan Tabungan Siswa', 'K'),
    (3101, 31, '3.1.01', 'Modal Yayasan', 'K'),
    (4101, 41, '4.1.01', 'SPP', 'K'),
    (4102, 41, '4.1.02', 'Uang Pangkal / Gedung', 'K'),
    (4103, 41, '4.1.03', 'Uang Kegiatan', 'K'),
    (4104, 41, '4.1.04', 'Buku dan Seragam', 'K'),
    (4105, 41, '4.1.05', 'Uang Makan Asrama', 'K'),
    (4106, 41, '4.1.06', 'Sumbangan Sukarela', 'K'),
    (4201, 42, '4.2.01', 'Pendapatan Lain-lain', 'K'),
    (5101, 51, '5.1.01', 'Gaji Guru dan Karyawan', 'D'),
    (5102, 51, '5.1.02', 'Honor dan Insentif', 'D'),
    (5201, 52, '5.2.01', 'Listrik, Air dan Telepon', 'D'),
    (5202, 52, '5.2.02', 'Alat Tulis Kantor', 'D'),
    (5203, 52, '5.2.03', 'Belanja Dapur', 'D'),
    (5204, 52, '5.2.04', 'Pemeliharaan Gedung', 'D'),
    (5205, 52, '5.2.05', 'Kegiatan Siswa', 'D')
on conflict (kode) do nothing;

-- Placeholder payment type and item, shared by every school.
insert into tmjenispembayaran (kode, koderoot, jenispembayaran, kodesekolah)
values (0, 0, '-', 0)
on conflict (kode) do nothing;
insert into tmuraianpembayaran (kode, norek, uraianpembayaran, kodesekolah)
values (0, '', '-', 0)
on conflict (kode) do nothing;
